#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/WaterSurface.h"

namespace engine {

// The foam of a water surface baked into a small picture over the boxes that meet it, so
// the water's fragments read one texel instead of looping over every box. Per texel:
//   r: distance to the nearest box outline, 0..1 world units (1: farther)
//   g: that box's top relative to the baked water height, -1..1 world units (0.5 + y / 2)
//   b: the top of the box the texel lies in, the same way (0: in no box)
// The shader turns these into the soft band and the pale sheet over a sunk top with the
// current water height, so the picture is baked again only when the set of boxes that
// meet the surface changes or the water moved far from the baked height.
class WaterFoam {
 public:
  static constexpr float kTexelSize = 0.125f;   // world units per texel (most detail)
  static constexpr int kMaxTexels = 512;        // per side; bigger areas get coarser texels
  static constexpr float kMargin = 1.0f;        // world units around the boxes
  static constexpr float kBandReach = 1.0f;     // distances beyond this read as no band
  static constexpr float kHeightRange = 1.0f;   // tops are kept within this of the baked height

  // Which boxes foam at this water height: those the surface cuts, or whose top lies
  // just under it. At most WaterSurface::kMaxFoamBoxes.
  static std::vector<WaterSurface::FoamBox> Meeting(const std::vector<WaterSurface::FoamBox>& boxes, float height);

  // Bakes again when the boxes that meet the surface changed or the water moved far from
  // the height of the last bake; true when it did (the picture needs uploading).
  bool Update(const std::vector<WaterSurface::FoamBox>& boxes, float height);

  bool empty() const { return boxes_.empty(); }
  // The boxes of the last bake.
  const std::vector<WaterSurface::FoamBox>& boxes() const { return boxes_; }

  // How a cell of the water grid (a world x-z rectangle) is drawn at this water height and
  // wave height: Hidden inside a box that holds the whole swell (never seen from outside
  // the box, so not drawn: a software rasteriser pays for hidden pixels too), Foam when
  // the foam may reach it, else Plain.
  enum class Cell : uint8_t { Plain, Foam, Hidden };
  static Cell Classify(const std::vector<WaterSurface::FoamBox>& boxes, const glm::vec2& lo, const glm::vec2& hi,
                       float height, float waveHeight);
  // Which of `boxes` hold the whole swell at this height (part of what the grid depends on).
  static std::vector<bool> Holding(const std::vector<WaterSurface::FoamBox>& boxes, float height, float waveHeight);
  int width() const { return width_; }
  int height() const { return height_; }
  // Texel centres: world xz = origin + (i + 0.5) * texel.
  glm::vec2 origin() const { return origin_; }
  float texel() const { return texel_; }
  float bakedHeight() const { return bakedHeight_; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  uint64_t version() const { return version_; }

  // The foam amount the water shader computes from the baked texel at world (x, z) for a
  // water height and a wave crest (-1..1), sampled at the nearest texel (tests, checks).
  float FoamAt(const glm::vec2& xz, float height, float crest) const;
  // The same formula from a texel's values (kept in step with the water shader).
  static float FoamFrom(const glm::vec3& texel, float height, float bakedHeight, float crest);

 private:
  void Bake(float height);

  std::vector<WaterSurface::FoamBox> boxes_;
  float bakedHeight_ = 0;
  int width_ = 0, height_ = 0;
  glm::vec2 origin_{0};
  float texel_ = kTexelSize;
  std::vector<uint8_t> rgba_;
  uint64_t version_ = 0;
};

}  // namespace engine
