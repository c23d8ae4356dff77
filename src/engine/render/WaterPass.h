#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"
#include "engine/render/WaterFoam.h"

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
    GLsizei plainCount = 0;     // the first indices: cells the foam never reaches
    std::vector<float> xs, zs;  // the lines it was built from
    uint64_t builtFoam = 0;     // and the foam's version
    std::vector<bool> builtHolding;  // and which of its boxes held the swell
    uint64_t lastUsed = 0;
    WaterFoam foam;
    GLuint foamTexture = 0;
    uint64_t foamUploaded = 0;  // the foam's version in the texture
  };
  // The grid of `w` for this view, rebuilt when its lines moved or the boxes that meet the
  // surface changed. Cells hidden inside a box are left out; the foam's cells come last.
  void BuildGrid(Grid& g, const WaterSurface& w, const glm::mat4& model, const glm::vec2& focus);
  static void Free(Grid& g);
  // Grid lines along the outlines of the boxes that meet the surface and the edge of their
  // foam, so that cells end where the floors and the foam do.
  static void AddBoxLines(std::vector<float>& xs, std::vector<float>& zs, const std::vector<WaterSurface::FoamBox>& boxes,
                          const glm::mat4& model, const glm::vec2& size);
  // The surface's foam picture in its texture, baked again when needed; false: no foam.
  static bool PrepareFoam(Grid& g, const WaterSurface& w, float height);

  GlProgram program_;      // without foam
  GlProgram foamProgram_;  // with the foam picture
  std::unordered_map<const WaterSurface*, Grid> grids_;
  int drawCalls_ = 0;
};

}  // namespace engine
