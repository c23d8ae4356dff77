/*
 * Computes where an element lies from its anchors, pivot and size. PivotIn and LayoutIn work in
 * the parent's unscaled layout space, while the canvas and screen queries add the scales through
 * the placements of UiLayout. Nothing is cached, so each query walks up to the canvas again.
 */
#include "engine/ui/UiRect.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"

namespace engine {

UiRect& UiRect::Pin(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
  anchorMin = anchorMax = anchor;
  sizeDelta = size;
  anchoredPosition = position;
  return *this;
}

UiRect& UiRect::Stretch(glm::vec2 insetMin, glm::vec2 insetMax) {
  anchorMin = glm::vec2(0);
  anchorMax = glm::vec2(1);
  // Insets of 10 and 30 on a 100 wide parent with pivot 0.5 give sizeDelta -40 and position -10,
  // so the element spans 10 to 70. The pivot is read here: changing it later shifts an inset
  // element.
  sizeDelta = -(insetMin + insetMax);
  // The pivot point moves by the inset difference weighted toward the side it is nearer to.
  anchoredPosition = insetMin * (glm::vec2(1) - pivot) - insetMax * pivot;
  return *this;
}

glm::vec2 UiRect::PivotIn(const Rect2D& parent) const {
  const glm::vec2 a = parent.PointAt(anchorMin);
  const glm::vec2 b = parent.PointAt(anchorMax);
  return a + (b - a) * pivot + anchoredPosition;
}

Rect2D UiRect::LayoutIn(const Rect2D& parent) const {
  const glm::vec2 span = parent.size() * (anchorMax - anchorMin);
  const glm::vec2 size = span + sizeDelta;
  const glm::vec2 min = PivotIn(parent) - size * pivot;
  return {min, min + size};
}

Canvas* UiRect::canvas() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) return c;
  return nullptr;
}

namespace {
Rect2D DrawnRect(const GameObject* object, bool toScreen) {
  internal::UiPlacement p;
  if (!object || !internal::PlacementOf(*object, toScreen, p)) return {};
  return p.Mapped();
}
}  // namespace

Rect2D UiRect::canvasRect() const { return DrawnRect(gameObject(), false); }
Rect2D UiRect::screenRect() const { return DrawnRect(gameObject(), true); }

glm::vec2 UiRect::canvasPosition() const {
  internal::UiPlacement parent;
  if (!gameObject() || !internal::ParentPlacementOf(*gameObject(), false, parent)) return anchoredPosition;
  return parent.Map(PivotIn(parent.local));
}

void UiRect::SetCanvasPosition(glm::vec2 canvasPoint) {
  internal::UiPlacement parent;
  if (!gameObject() || !internal::ParentPlacementOf(*gameObject(), false, parent)) {
    anchoredPosition = canvasPoint;
    return;
  }
  // PivotIn adds anchoredPosition unscaled, so the gap measured in the parent's layout space is
  // exactly the change needed. Unmap divides by the parent's scale, which must not be zero on
  // either axis.
  anchoredPosition += parent.Unmap(canvasPoint) - PivotIn(parent.local);
}

}  // namespace engine
