#pragma once
#include "engine/ui/UiGraphic.h"

namespace engine {

// A filled rectangle with optional rounded corners, or a sprite tinted by `color`.
class UiImage : public Cloneable<UiImage, UiGraphic> {
 public:
  float cornerRadius = 0;  // canvas units
  int spriteId = -1;       // a sprite registered with the renderer; -1: a plain colour

  void AppendTo(DrawList2D& list, const Rect2D& screenRect, float pixelsPerUnit) const override;
};

}  // namespace engine
