/*
 * Turns a label into at most one text item, sized in pixels.
 */
#include "engine/ui/UiLabel.h"

namespace engine {

void UiLabel::AppendTo(DrawList2D& list, const Rect2D& screenRect, float pixelsPerUnit) const {
  const glm::vec4 tinted = color * stateTint;
  if (text.empty() || tinted.a <= 0) return;
  DrawItem2D item;
  item.kind = DrawItem2D::Kind::Text;
  item.min = screenRect.min;
  item.max = screenRect.max;
  item.color = tinted;
  item.grayscale = grayscale();
  item.text = text;
  item.fontSize = fontSize * pixelsPerUnit;
  item.align = align;
  item.bold = bold;
  // The outline takes only the tint's alpha: at 0.5 an opaque outline fades to half but keeps its
  // colour.
  item.outlineColor = outlineColor * glm::vec4(1, 1, 1, stateTint.a);
  list.items.push_back(std::move(item));
}

}  // namespace engine
