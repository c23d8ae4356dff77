#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/ui/UiSystem.h"

namespace engine {

glm::vec2 Canvas::screenSize() const {
  if (screenSizeOverride.x > 0 && screenSizeOverride.y > 0) return screenSizeOverride;
  return {static_cast<float>(std::max(Screen::width, 1)), static_cast<float>(std::max(Screen::height, 1))};
}

float Canvas::scaleFactor() const {
  const glm::vec2 screen = screenSize();
  const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1));
  const glm::vec2 ratio = screen / reference;
  if (scaleMode == ScaleMode::Expand) return std::min(ratio.x, ratio.y);
  if (scaleMode == ScaleMode::ShorterSide) return std::min(screen.x, screen.y) / std::min(reference.x, reference.y);
  // Blending in log space keeps the result symmetric: half way between doubling the width
  // and halving the height is a scale of 1, not 1.25.
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logScale = std::log2(ratio.x) * (1 - match) + std::log2(ratio.y) * match;
  return std::exp2(logScale);
}

glm::vec2 Canvas::size() const { return screenSize() / scaleFactor(); }

void Canvas::Awake() { UiSystem::Install(); }
void Canvas::OnEnable() { UiSystem::AddCanvas(this); }
void Canvas::OnDisable() { UiSystem::RemoveCanvas(this); }

}  // namespace engine
