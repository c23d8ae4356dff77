/*
 * Keeps one grayscale material that graphics share by pointer.
 */
#include "engine/ui/UiGraphic.h"

namespace engine {

const UiMaterial* UiMaterial::Grayscale() {
  static const UiMaterial grayscale{true};
  return &grayscale;
}

}  // namespace engine
