#pragma once
#include <glm/glm.hpp>

#include "engine/render/DrawList2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect2D.h"

namespace engine {

// How a UI graphic is drawn apart from its own colour. A graphic without one (null) has the
// default look.
struct UiMaterial {
  bool grayscale = false;  // desaturated: the look of an action that is not available now

  // The shared grayscale material.
  static const UiMaterial* Grayscale();
};

// Something a UI element draws: an image or a label. Graphics on one object draw in the
// order they were added; children draw over their parent.
class UiGraphic : public Component {
 public:
  glm::vec4 color{1};
  const UiMaterial* material = nullptr;
  // Takes taps (and keeps them from the game area and from what lies below).
  bool raycastTarget = true;

  void SetMaterial(const UiMaterial* m) { material = m; }
  bool grayscale() const { return material && material->grayscale; }

  // A colour multiplier set by the button that uses this graphic (pressed, disabled looks).
  glm::vec4 stateTint{1};

  // Appends this graphic's draw items for its rectangle in screen pixels; `pixelsPerUnit`
  // converts the graphic's sizes (font size, corner radius) from canvas units.
  virtual void AppendTo(DrawList2D& list, const Rect2D& screenRect, float pixelsPerUnit) const = 0;
};

}  // namespace engine
