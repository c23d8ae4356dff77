#pragma once
#include <glm/glm.hpp>

namespace engine {

// An axis-aligned rectangle, origin top-left, y down (canvas units or screen pixels).
struct Rect2D {
  glm::vec2 min{0};
  glm::vec2 max{0};

  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  // The point at normalised coordinates `t` ((0, 0) top-left, (1, 1) bottom-right).
  glm::vec2 PointAt(glm::vec2 t) const { return min + size() * t; }
  // Edges included, so a tap on the border of a button hits it.
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool operator==(const Rect2D&) const = default;
};

}  // namespace engine
