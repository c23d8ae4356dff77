#pragma once
#include <string>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/GlTextures.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

class Font;

// The distance-field threshold of text outlines (the fill's edge is at 0.5; the field
// falls by 1/12 per atlas pixel, so this is an outline of about 2.4 atlas pixels).
constexpr float kTextOutlineEdge = 0.3f;

// Draws every visible TextLabel in the world, back to front, after the translucent scene.
class TextPass {
 public:
  TextPass() = default;
  TextPass(const TextPass&) = delete;
  TextPass& operator=(const TextPass&) = delete;
  ~TextPass();
  bool Init(std::string& error);
  // Lays out and uploads the frame's labels (CPU work, done while the GPU is busy).
  void Prepare(const RenderView& view);
  void Draw(const RenderView& view, const RenderSettings& settings, GlTextures& textures);
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 outline;
  };
  struct Run {
    Font* font;
    bool depthTest;
    size_t first, count;
  };

  GlProgram program_;
  GLuint vao_ = 0, buffer_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  int drawCalls_ = 0;
};

}  // namespace engine
