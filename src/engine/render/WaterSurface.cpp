#include "engine/render/WaterSurface.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

float WaterSurface::detailCellSize() const {
  return std::max(detailSize, 1e-3f) / std::clamp(resolution, 2, 256);
}

glm::vec3 WaterSurface::WaveWeights(float cell) const {
  const glm::vec3 lengths = glm::vec3(1.0f, 1.0f / 1.7f, 1.0f / 2.9f) * std::max(waveLength, 1e-3f);
  return glm::clamp((lengths / std::max(cell, 1e-4f) - 2.0f) * 0.5f, 0.0f, 1.0f);
}

namespace {

// How many times the fine step doubles at `distance` (along one axis) from the point under
// an eye `height` above the water: the cells keep about their size on screen, which falls
// with the square of the distance where the water is seen at a slant. Seen from high
// above, it falls with the distance alone: cells farther than twice the fine reach grow
// with it, so a high camera never sees a sea of fine cells.
int CoarserLevel(float distance, float height, float fineReach) {
  const float seen = distance * distance + height * height;
  const float slant = seen / (fineReach * fineReach + height * height);
  const float across = std::sqrt(seen) / (2.0f * fineReach);
  const float grown = std::max(slant, across);
  if (grown < 2.0f) return 0;
  return std::min(static_cast<int>(std::log2(grown)), WaterSurface::kMaxCoarserLevel);
}

}  // namespace

std::vector<float> WaterSurface::GridLines(float extent, float eye, float height, float detail, int cells) {
  const float half = extent * 0.5f;
  cells = std::clamp(cells, 2, 256);
  std::vector<float> lines;
  if (extent <= detail) {  // all of it fine
    for (int i = 0; i <= cells; ++i) lines.push_back(-half + extent * i / cells);
    return lines;
  }
  const float step = detail / cells, fineReach = detail * kFineReach;
  height = std::abs(height);
  eye = std::clamp(eye, -half, half);
  // Lines on whole fine steps from the surface's centre; a step doubles only on a line of the
  // doubled lattice, so every line stays put while the eye moves and lines only come or go
  // where one size of cell meets the next.
  auto walk = [&](int direction) {
    auto m = static_cast<int64_t>(std::floor(eye / step)) + (direction > 0 ? 1 : 0);
    int level = 0;
    for (;;) {
      const float at = static_cast<float>(m) * step;
      if (direction > 0 ? at >= half - step * 0.25f : at <= -half + step * 0.25f) break;
      lines.push_back(at);
      const int wanted = CoarserLevel(std::abs(at - eye), height, fineReach);
      while (level < wanted && m % (int64_t{2} << level) == 0) ++level;
      m += direction * (int64_t{1} << level);
    }
    lines.push_back(direction * half);
  };
  walk(-1);
  std::reverse(lines.begin(), lines.end());
  walk(1);
  return lines;
}

float WaterSurface::WaveOffset(float x, float z, float time) const {
  // Three waves of falling length and height from different directions; keep in step
  // with the water vertex shader.
  const float k = glm::two_pi<float>() / std::max(waveLength, 1e-3f);
  const float phase = time * waveSpeed * k;
  const glm::vec3 w = WaveWeights(detailCellSize()) * glm::vec3(0.6f, 0.28f, 0.12f);
  const float a = std::sin(k * (0.8f * x + 0.6f * z) - phase);
  const float b = std::sin(k * 1.7f * (-0.5f * x + 0.87f * z) - phase * 1.3f + 1.7f);
  const float c = std::sin(k * 2.9f * (0.96f * x - 0.28f * z) - phase * 1.7f + 4.1f);
  return waveHeight * (w.x * a + w.y * b + w.z * c);
}

}  // namespace engine
