#pragma once
#include <glm/glm.hpp>

#include "engine/ui/Rect2D.h"

namespace engine {

class Canvas;
class GameObject;

namespace internal {

// Where one element of a canvas lies: its rectangle in its own layout space (before the
// scales of it and its parents), and the map from that space to the output space (canvas
// units or screen pixels): out = offset + scale * local.
struct UiPlacement {
  Rect2D local;
  glm::vec2 offset{0};
  glm::vec2 scale{1};

  glm::vec2 Map(glm::vec2 p) const { return offset + scale * p; }
  glm::vec2 Unmap(glm::vec2 p) const { return (p - offset) / scale; }
  Rect2D Mapped() const {
    const glm::vec2 a = Map(local.min), b = Map(local.max);
    return {glm::min(a, b), glm::max(a, b)};
  }
  // Output units per layout unit (font sizes and corner radii follow it).
  float UnitScale() const { return glm::min(glm::abs(scale.x), glm::abs(scale.y)); }
};

// The canvas itself; in screen pixels when `toScreen`, else in canvas units.
UiPlacement RootPlacement(const Canvas& canvas, bool toScreen);
// A child object inside its parent's placement (its UiRect and local scale applied). An
// object with a canvas of its own starts a new root instead.
UiPlacement Place(const GameObject& object, const UiPlacement& parent, bool toScreen);
// The placement of an object, found by walking up to its canvas; false when it is not in one.
bool PlacementOf(const GameObject& object, bool toScreen, UiPlacement& out);
// The placement of the space the object is laid out in (its parent's, or the canvas area
// for a canvas object); false when the object is not in a canvas.
bool ParentPlacementOf(const GameObject& object, bool toScreen, UiPlacement& out);

}  // namespace internal
}  // namespace engine
