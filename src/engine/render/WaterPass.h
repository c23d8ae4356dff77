#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

class WaterSurface;

// Draws every visible WaterSurface as a translucent wave grid after the opaque scene. Each
// surface's grid is fine around the point the camera looks at and is rebuilt when that
// point moves to another cell.
class WaterPass {
 public:
  WaterPass() = default;
  WaterPass(const WaterPass&) = delete;
  WaterPass& operator=(const WaterPass&) = delete;
  ~WaterPass();
  bool Init(std::string& error);
  void Draw(const RenderView& view, const RenderSettings& settings, uint64_t frame);
  int drawCalls() const { return drawCalls_; }

 private:
  struct Grid {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    std::vector<float> xs, zs;  // the lines it was built from
    uint64_t lastUsed = 0;
  };
  // The grid of `w` for this view, rebuilt when its lines moved.
  Grid& GridFor(const WaterSurface& w, const glm::vec2& focus, uint64_t frame);
  static void Free(Grid& g);

  GlProgram program_;
  std::unordered_map<const WaterSurface*, Grid> grids_;
  int drawCalls_ = 0;
};

}  // namespace engine
