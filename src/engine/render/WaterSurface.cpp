#include "engine/render/WaterSurface.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

float WaterSurface::WaveOffset(float x, float z, float time) const {
  // Three waves of falling length and height from different directions; keep in step
  // with the water vertex shader.
  const float k = glm::two_pi<float>() / std::max(waveLength, 1e-3f);
  const float phase = time * waveSpeed * k;
  const float a = std::sin(k * (0.8f * x + 0.6f * z) - phase);
  const float b = std::sin(k * 1.7f * (-0.5f * x + 0.87f * z) - phase * 1.3f + 1.7f);
  const float c = std::sin(k * 2.9f * (0.96f * x - 0.28f * z) - phase * 1.7f + 4.1f);
  return waveHeight * (0.6f * a + 0.28f * b + 0.12f * c);
}

}  // namespace engine
