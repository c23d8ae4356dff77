#include "engine/ecs/TypeIndex.h"

namespace engine::ecs::internal {

int NextTypeIndex() {
  static int next = 0;
  return next++;
}

}  // namespace engine::ecs::internal
