#pragma once

namespace engine::ecs::internal {

// Hands out the next dense index for a component type (main thread only).
int NextTypeIndex();

// A small dense number per component type, the same in every world, so that a world can
// keep its pools in a plain array indexed by type.
template <class T>
int TypeIndexOf() {
  static const int index = NextTypeIndex();
  return index;
}

}  // namespace engine::ecs::internal
