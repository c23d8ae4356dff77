#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/Rect2D.h"

namespace engine {

// The root of a UI: its children are laid out in canvas units and drawn over the 3D view.
//
// The canvas is authored for `referenceResolution` and scaled to the screen: with
// MatchWidthOrHeight the scale follows the width (match 0), the height (match 1) or a
// geometric blend of both, so one layout serves portrait and landscape windows; with Expand
// the whole reference area always fits (the canvas grows along the longer side); with
// ShorterSide the window's shorter side always spans the reference's shorter side, so a
// square of that many units fits in any window, portrait or landscape, and the canvas grows
// along the longer side. Canvas units
// have the origin at the top-left corner and y down, like the screen.
class Canvas : public Cloneable<Canvas> {
 public:
  enum class ScaleMode { MatchWidthOrHeight, Expand, ShorterSide };

  glm::vec2 referenceResolution{1080, 1920};
  ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;
  // Canvases draw in increasing order (then in hierarchy order); higher ones take taps first.
  int sortOrder = 0;
  // The screen size in pixels this canvas lays out for; (0, 0) follows engine::Screen.
  glm::vec2 screenSizeOverride{0};

  glm::vec2 screenSize() const;
  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The canvas area in canvas units (the screen divided by the scale).
  glm::vec2 size() const;
  Rect2D rect() const { return {glm::vec2(0), size()}; }
  glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }
  glm::vec2 ScreenToCanvas(glm::vec2 screenPoint) const { return screenPoint / scaleFactor(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
