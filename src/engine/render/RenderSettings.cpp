#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec3 RenderSettings::SkyColor(float y) const {
  // Eases from the horizon colour into the top or bottom one.
  const float a = std::min(std::abs(y), 1.0f);
  return glm::mix(skyHorizonColor, y >= 0 ? skyTopColor : skyBottomColor, a * (2 - a));
}

RenderSettings& RenderSettings::Current() {
  static RenderSettings settings;
  return settings;
}

}  // namespace engine
