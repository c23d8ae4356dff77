#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/Rect2D.h"

namespace engine {

class Canvas;

// Where a UI element sits inside its parent's rectangle, in canvas units (y down).
//
// The anchors are points of the parent's rectangle in normalised coordinates ((0, 0) its
// top-left, (1, 1) its bottom-right). Equal anchors pin the element to one point: its size is
// `sizeDelta` and its pivot lies `anchoredPosition` away from that point. Apart anchors
// stretch it with the parent: its size is the anchors' span plus `sizeDelta` (negative
// values inset it). The pivot, in the element's own normalised coordinates, is the point
// that `anchoredPosition` places and that the object's local scale (x, y) scales about.
// An object without a UiRect fills its parent's rectangle.
class UiRect : public Cloneable<UiRect> {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0};
  glm::vec2 sizeDelta{100};

  // Pins the element at the normalised point `anchor` of its parent with a fixed size.
  UiRect& Pin(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = glm::vec2(0));
  // Stretches the element over its parent, inset by `insetMin` at the top-left and
  // `insetMax` at the bottom-right.
  UiRect& Stretch(glm::vec2 insetMin = glm::vec2(0), glm::vec2 insetMax = glm::vec2(0));

  // The element's rectangle inside a parent rectangle, before scaling.
  Rect2D LayoutIn(const Rect2D& parent) const;
  // The pivot point inside a parent rectangle, before scaling.
  glm::vec2 PivotIn(const Rect2D& parent) const;

  // The canvas this element belongs to (the nearest one above it), or null.
  Canvas* canvas() const;
  // The element's rectangle as drawn (scales of it and its parents applied), in canvas units.
  Rect2D canvasRect() const;
  // The same in screen pixels.
  Rect2D screenRect() const;
  // The pivot point as drawn, in canvas units (where flying coins start and land).
  glm::vec2 canvasPosition() const;
  // Moves the element so that its pivot lands on `canvasPoint` (changes anchoredPosition).
  void SetCanvasPosition(glm::vec2 canvasPoint);
};

}  // namespace engine
