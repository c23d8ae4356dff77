#pragma once
#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

// A completed tap: pressed and released over the same element.
struct UiTap {
  glm::vec2 position{0};  // screen pixels, where the pointer was released
  int button = 0;         // the pointer button (0: primary, touch)
};

// A component that takes taps on its object. A tap that lands on a graphic goes to the
// nearest object, from the graphic's own up to its canvas, that has an enabled tap handler;
// every enabled handler on that object gets it.
class UiTapHandler : public Component {
 public:
  virtual void OnTap(const UiTap& tap) = 0;
};

}  // namespace engine
