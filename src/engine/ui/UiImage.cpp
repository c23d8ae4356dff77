/*
 * Turns an image into at most one draw item, with the button's tint multiplied into its colour.
 */
#include "engine/ui/UiImage.h"

namespace engine {

void UiImage::AppendTo(DrawList2D& list, const Rect2D& screenRect, float pixelsPerUnit) const {
  const glm::vec4 tinted = color * stateTint;
  if (tinted.a <= 0) return;  // invisible, though it still takes taps
  DrawItem2D item;
  // Id 0 counts as a sprite; a negative id gives the plain rectangle.
  item.kind = spriteId >= 0 ? DrawItem2D::Kind::Sprite : DrawItem2D::Kind::Rect;
  item.min = screenRect.min;
  item.max = screenRect.max;
  item.color = tinted;
  item.cornerRadius = cornerRadius * pixelsPerUnit;
  item.grayscale = grayscale();
  item.spriteId = spriteId;
  list.items.push_back(std::move(item));
}

}  // namespace engine
