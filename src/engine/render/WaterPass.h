#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"
#include "engine/render/WaterFoam.h"

namespace engine {

class WaterSurface;

// Draws every visible WaterSurface as a wave grid in two parts: the open water (cells with
// only the cleared background behind them) before the opaque scene, the translucent rest
// after it. Each surface's grid is fine around the point under the camera, coarser with
// distance, and is rebuilt when its lines change as the camera moves.
class WaterPass {
 public:
  WaterPass() = default;
  WaterPass(const WaterPass&) = delete;
  WaterPass& operator=(const WaterPass&) = delete;
  ~WaterPass();
  bool Init(std::string& error);
  // Prepares this frame's grids and draws the open water: written opaque over `behind`, the
  // colour the scene was cleared to, without the depth test. Called after the clear and the
  // sky and before anything writes depth: nothing opaque lies behind open water (the cells
  // where any of `drawn`, the bounds of everything drawn in view, could show through the
  // surface are not open), and what stands in front of it is drawn over it afterwards.
  void DrawOpen(const RenderView& view, const RenderSettings& settings, uint64_t frame, const glm::vec3& behind,
                const std::vector<Bounds>& drawn);
  // The rest of the water prepared by DrawOpen, blended over the opaque scene (depth-tested).
  void DrawBlended(const RenderView& view, const RenderSettings& settings);

  // A world x-z rectangle.
  struct Rect {
    glm::vec2 lo{0}, hi{0};
    bool Overlaps(const glm::vec2& l, const glm::vec2& h) const { return glm::all(glm::lessThan(l, hi)) && glm::all(glm::greaterThan(h, lo)); }
  };
  // Where on a water surface between heights `bottom` and `top` the part under `top` of any
  // of `drawn` can be seen from `eye` (above `top`): each one's outline seen through the
  // surface, grown by `margin`. Water elsewhere has only the cleared background behind it.
  static std::vector<Rect> SeenThrough(const std::vector<Bounds>& drawn, const glm::vec3& eye, float bottom, float top,
                                       float margin);
  int drawCalls() const { return drawCalls_; }

 private:
  struct Grid {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    GLsizei openCount = 0;      // the first indices: cells with nothing under the water
    GLsizei plainCount = 0;     // then the other cells the foam never reaches
    std::vector<float> xs, zs;  // the lines it was built from
    uint64_t builtFoam = 0;     // and the foam's version
    std::vector<bool> builtHolding;  // and which of its boxes held the swell
    std::vector<Rect> builtSeen;     // and the areas where something under it could be seen
    uint64_t lastUsed = 0;
    WaterFoam foam;
    GLuint foamTexture = 0;
    uint64_t foamUploaded = 0;  // the foam's version in the texture
  };
  // The grid of `w` for this view, rebuilt when its lines moved or the boxes that meet the
  // surface changed. Cells hidden inside a box are left out; the open cells come first and
  // the foam's cells last.
  void BuildGrid(Grid& g, const WaterSurface& w, const glm::mat4& model, const glm::vec2& eye, float eyeHeight,
                 const std::vector<Rect>& seen);
  static void Free(Grid& g);
  // Grid lines along the outlines of the boxes that meet the surface and the edge of their
  // foam, so that cells end where the floors and the foam do.
  static void AddBoxLines(std::vector<float>& xs, std::vector<float>& zs, const std::vector<WaterSurface::FoamBox>& boxes,
                          const glm::mat4& model, const glm::vec2& size);
  // The surface's foam picture in its texture, baked again when needed; false: no foam.
  static bool PrepareFoam(Grid& g, const WaterSurface& w, float height);
  // Whether the areas a grid was built with still hold the ones seen now.
  static bool StillCovers(const std::vector<Rect>& built, const std::vector<Rect>& seen);
  // A surface prepared for this frame's view.
  struct Prepared {
    const WaterSurface* surface;
    Grid* grid;
    glm::mat4 model;
    bool foam;  // its foam picture is ready
  };
  // Draws indices [first, first + count) of a prepared surface's grid with `program`.
  void DrawCells(GlProgram& program, const Prepared& p, const RenderView& v, const RenderSettings& s, GLsizei first,
                 GLsizei count);
  static constexpr float kSeenMargin = 0.5f;  // world units around what shows through
  static constexpr float kSeenSlack = 2.0f;   // room before the grid is sorted again

  GlProgram program_;      // without foam
  GlProgram foamProgram_;  // with the foam picture
  GlProgram openProgram_;  // without foam, blended in the shader over the background
  std::unordered_map<const WaterSurface*, Grid> grids_;
  std::vector<Rect> seen_;
  std::vector<Prepared> prepared_;
  glm::vec3 behind_{0};
  int drawCalls_ = 0;
};

}  // namespace engine
