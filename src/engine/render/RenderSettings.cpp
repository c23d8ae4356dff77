#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec3 RenderSettings::SkyColor(float y) const {
  y = std::clamp(y, -1.0f, 1.0f);
  if (y >= 0) return glm::mix(skyHorizonColor, skyTopColor, std::pow(y, 0.6f));
  return glm::mix(skyHorizonColor, skyBottomColor, std::pow(-y, 0.5f));
}

RenderSettings& RenderSettings::Current() {
  static RenderSettings settings;
  return settings;
}

}  // namespace engine
