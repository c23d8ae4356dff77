#pragma once
#include <string>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

// Draws the live particles of every active ParticleSystem as soft round billboards facing
// the camera, back to front, after the translucent scene.
class ParticlePass {
 public:
  ParticlePass() = default;
  ParticlePass(const ParticlePass&) = delete;
  ParticlePass& operator=(const ParticlePass&) = delete;
  ~ParticlePass();
  bool Init(std::string& error);
  // Gathers, sorts and uploads the frame's particles (CPU work, done while the GPU is busy).
  void Prepare(const RenderView& view);
  void Draw(const RenderView& view, const RenderSettings& settings);
  int drawCalls() const { return drawCalls_; }
  int particlesDrawn() const { return static_cast<int>(sorted_.size()); }

 private:
  struct Instance {
    glm::vec4 centerSize;
    glm::vec4 color;
    float rotation;
  };
  void Gather(const RenderView& view);

  GlProgram program_;
  GLuint vao_ = 0, corners_ = 0, buffer_ = 0;
  std::vector<Instance> instances_;
  std::vector<float> depth_;
  std::vector<size_t> order_;
  std::vector<Instance> sorted_;
  int drawCalls_ = 0;
};

}  // namespace engine
