#pragma once
#include <string>

#include "engine/ui/UiGraphic.h"

namespace engine {

// A line or block of text inside the element's rectangle: aligned horizontally by `align`,
// centred vertically; '\n' breaks lines. Labels let taps through unless raycastTarget is set.
class UiLabel : public Cloneable<UiLabel, UiGraphic> {
 public:
  UiLabel() { raycastTarget = false; }

  std::string text;
  float fontSize = 40;  // canvas units
  TextAlign align = TextAlign::Center;
  bool bold = true;
  glm::vec4 outlineColor{0, 0, 0, 0};  // alpha 0: no outline

  void SetText(std::string t) { text = std::move(t); }

  void AppendTo(DrawList2D& list, const Rect2D& screenRect, float pixelsPerUnit) const override;
};

}  // namespace engine
