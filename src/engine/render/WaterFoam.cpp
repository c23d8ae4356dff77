/*
 * Bakes the outlines and tops of the boxes that meet the water into a small RGBA picture and turns
 * its texels back into a foam amount. Update filters the boxes with Meeting, compares them with
 * the last bake and calls Bake when needed, raising version_. FoamFrom undoes the encoding that
 * Bake writes, so the two must change together. Classify and Holding are separate from the
 * picture: they sort water grid cells by the boxes and heights passed in.
 */
#include "engine/render/WaterFoam.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Exact and in order: the same boxes in another order count as a change and cause a new bake.
bool SameBoxes(const std::vector<WaterSurface::FoamBox>& a, const std::vector<WaterSurface::FoamBox>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.min == y.min && x.max == y.max;
         });
}

uint8_t Unorm(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Signed distance from a point to a box's outline in x-z: negative inside.
float OutlineDistance(const glm::vec2& p, const WaterSurface::FoamBox& box) {
  const glm::vec2 lo(box.min.x, box.min.z), hi(box.max.x, box.max.z);
  // Per axis, how far the point lies beyond the half size. For a box 4 x 2 centred at (2, 1), the
  // point (5, 1) gives q = (1, -1) and distance 1; the centre gives q = (-2, -1) and distance -1.
  const glm::vec2 q = glm::abs(p - (lo + hi) * 0.5f) - (hi - lo) * 0.5f;
  return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f);
}

}  // namespace

std::vector<WaterSurface::FoamBox> WaterFoam::Meeting(const std::vector<WaterSurface::FoamBox>& boxes, float height) {
  std::vector<WaterSurface::FoamBox> meeting;
  for (const WaterSurface::FoamBox& box : boxes) {
    // Past the limit the boxes that come first in the list win, so input order matters.
    if (static_cast<int>(meeting.size()) >= WaterSurface::kMaxFoamBoxes) break;
    // The 0.4 matches FoamFrom, where band and sheet have both faded to nothing once a top is 0.4
    // under water.
    if (height < box.min.y || height > box.max.y + 0.4f) continue;
    meeting.push_back(box);
  }
  return meeting;
}

bool WaterFoam::Update(const std::vector<WaterSurface::FoamBox>& boxes, float height) {
  std::vector<WaterSurface::FoamBox> meeting = Meeting(boxes, height);
  // The encoded tops hold within kHeightRange of the baked height; half of it is margin.
  const bool drifted = std::abs(height - bakedHeight_) > kHeightRange * 0.5f;
  // With no boxes there is no picture to go stale, so drift is ignored. The version test makes the
  // first call bake and return true even for an empty list.
  if (SameBoxes(meeting, boxes_) && (!drifted || meeting.empty()) && version_ > 0) return false;
  // Must come before Bake, which reads boxes_.
  boxes_ = std::move(meeting);
  Bake(height);
  ++version_;
  return true;
}

void WaterFoam::Bake(float height) {
  bakedHeight_ = height;
  rgba_.clear();
  width_ = height_ = 0;
  if (boxes_.empty()) return;
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (const auto& b : boxes_) {
    lo = glm::min(lo, glm::vec2(b.min.x, b.min.z));
    hi = glm::max(hi, glm::vec2(b.max.x, b.max.z));
  }
  // The margin equals kBandReach, so the band ends inside the picture and FoamAt can return 0
  // outside it.
  lo -= kMargin;
  hi += kMargin;
  const glm::vec2 extent = hi - lo;
  // An area of 22 x 12 units keeps 0.125 and gives 176 x 96 texels; one 128 units long needs 128 /
  // 512 = 0.25 per texel.
  texel_ = std::max(kTexelSize, std::max(extent.x, extent.y) / kMaxTexels);
  width_ = std::clamp(static_cast<int>(std::ceil(extent.x / texel_)), 1, kMaxTexels);
  height_ = std::clamp(static_cast<int>(std::ceil(extent.y / texel_)), 1, kMaxTexels);
  origin_ = lo;
  rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i) {
      const glm::vec2 p = origin_ + (glm::vec2(i, j) + 0.5f) * texel_;
      // Starting at kBandReach means a box must be nearer than that to count; otherwise nearestTop
      // keeps its marker value.
      float nearest = kBandReach, nearestTop = 1e30f, insideTop = -1e30f;
      for (const auto& b : boxes_) {
        const float d = OutlineDistance(p, b);
        if (std::abs(d) < nearest) {
          nearest = std::abs(d);
          nearestTop = b.max.y;
        }
        // Where boxes overlap, the highest top is kept.
        if (d <= 0) insideTop = std::max(insideTop, b.max.y);
      }
      uint8_t* t = &rgba_[(static_cast<size_t>(j) * width_ + i) * 4];
      t[0] = Unorm(nearest / kBandReach);
      // No nearby box: a top far above the water (the band is not faded).
      t[1] = nearestTop > 1e29f ? 255 : Unorm(0.5f + (nearestTop - height) / (2 * kHeightRange));
      // 0 is reserved for "in no box", so a very low top is raised to 1. A top 0.3 above the baked
      // height is stored as 0.5 + 0.15 = 0.65, or 166.
      t[2] = insideTop < -1e29f ? 0 : std::max<uint8_t>(1, Unorm(0.5f + (insideTop - height) / (2 * kHeightRange)));
      t[3] = 255;
    }
}

std::vector<bool> WaterFoam::Holding(const std::vector<WaterSurface::FoamBox>& boxes, float height, float waveHeight) {
  std::vector<bool> holding;
  holding.reserve(boxes.size());
  // The small extra keeps a box whose top or bottom only just clears the waves from counting. At
  // height 0 with waves of 0.1 it must span beyond -0.12 to 0.12.
  const float swell = std::abs(waveHeight) + 0.02f;
  for (const auto& b : boxes) holding.push_back(b.min.y < height - swell && b.max.y > height + swell);
  return holding;
}

WaterFoam::Cell WaterFoam::Classify(const std::vector<WaterSurface::FoamBox>& boxes, const glm::vec2& lo,
                                    const glm::vec2& hi, float height, float waveHeight) {
  const std::vector<bool> holding = Holding(boxes, height, waveHeight);
  bool foam = false;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const glm::vec2 blo(boxes[i].min.x, boxes[i].min.z), bhi(boxes[i].max.x, boxes[i].max.z);
    // The whole cell must lie in one box; a cell split between two holding boxes is not hidden.
    // Hidden also wins over foam found from an earlier box.
    if (holding[i] && glm::all(glm::greaterThanEqual(lo, blo)) && glm::all(glm::lessThanEqual(hi, bhi)))
      return Cell::Hidden;
    // The band reaches kBandReach beyond the outline; the sheet covers the top.
    const glm::vec2 reach(kBandReach);
    // Tests x-z alone, so a box makes foam here whatever its height.
    if (glm::all(glm::lessThan(lo, bhi + reach)) && glm::all(glm::greaterThan(hi, blo - reach))) foam = true;
  }
  return foam ? Cell::Foam : Cell::Plain;
}

float WaterFoam::FoamFrom(const glm::vec3& t, float height, float bakedHeight, float crest) {
  const float distance = t.x * kBandReach;
  // Decodes the top against the height of the bake, not the current one. With t.y 0.65 and a bake
  // at 2.0 the top is 2.3; water at 2.5 gives over = 0.2, which halves the band below.
  const float over = height - (bakedHeight + (t.y - 0.5f) * 2 * kHeightRange);  // > 0: that top has gone under
  const float overInside = t.z > 0 ? height - (bakedHeight + (t.z - 0.5f) * 2 * kHeightRange) : -1.0f;
  // A band along the outline that wobbles with the swell's crests...
  float band = 1 - Smoothstep(0.0f, 0.45f + 0.3f * crest, distance);
  if (over > 0) band *= std::max(1 - over * 2.5f, 0.0f);
  // ...and a pale sheet over a top just under the surface.
  const float sheet = overInside > 0 ? (1 - Smoothstep(0.0f, 0.4f, overInside)) * 0.55f : 0.0f;
  return std::clamp(std::max(band, sheet), 0.0f, 1.0f);
}

float WaterFoam::FoamAt(const glm::vec2& xz, float height, float crest) const {
  if (boxes_.empty()) return 0;
  // Floor, not truncation: a point just outside the low edge must become -1 and be rejected, not
  // fall into texel 0.
  const glm::ivec2 c = glm::ivec2(glm::floor((xz - origin_) / texel_));
  if (c.x < 0 || c.y < 0 || c.x >= width_ || c.y >= height_) return 0;
  const uint8_t* t = &rgba_[(static_cast<size_t>(c.y) * width_ + c.x) * 4];
  return FoamFrom(glm::vec3(t[0], t[1], t[2]) / 255.0f, height, bakedHeight_, crest);
}

}  // namespace engine
