#include "engine/ecs/TypeIndex.h"

namespace engine::ecs::internal {

int NextTypeIndex() {
  static int next = 0;  // constant-initialised, so usable during static initialisation
  return ++next;
}

}  // namespace engine::ecs::internal
