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

std::vector<float> WaterSurface::GridLines(float extent, float focus, float detail, int cells) {
  const float half = extent * 0.5f;
  cells = std::clamp(cells, 2, 256);
  std::vector<float> lines;
  if (extent <= detail) {  // all of it fine
    for (int i = 0; i <= cells; ++i) lines.push_back(-half + extent * i / cells);
    return lines;
  }
  const float step = detail / cells;
  float start = std::floor((focus - detail * 0.5f) / step) * step;
  start = std::clamp(start, -half, half - detail);
  const float end = start + detail;
  // Growing steps from the fine part out to the edge: dense next to it, wide far away.
  constexpr int kOuter = 4;
  auto outer = [&](float from, float to, bool reverse) {
    for (int k = 1; k <= kOuter; ++k) {
      const float t = static_cast<float>(k) / kOuter;
      lines.push_back(from + (to - from) * t * t);
    }
    if (reverse) std::reverse(lines.end() - kOuter, lines.end());
  };
  if (start > -half + 1e-3f) {
    outer(start, -half, true);
  }
  for (int i = 0; i <= cells; ++i) lines.push_back(start + step * i);
  if (end < half - 1e-3f) outer(end, half, false);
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
