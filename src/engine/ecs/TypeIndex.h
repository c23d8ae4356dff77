#pragma once

namespace engine::ecs::internal {

// Hands out the next dense index for a component type, starting at 1 (main thread only).
int NextTypeIndex();

// Holds the index of T, 0 until assigned. The initialiser assigns it at start-up; a use
// during static initialisation (before that) assigns it on the spot, and the initialiser
// then keeps it. Reading a plain int keeps the hot lookup free of the guard a function-local
// static would need.
template <class T>
int AssignTypeIndex();

template <class T>
struct TypeIndexHolder {
  static inline int value = AssignTypeIndex<T>();
};

template <class T>
int AssignTypeIndex() {
  const int assigned = TypeIndexHolder<T>::value;
  return assigned != 0 ? assigned : NextTypeIndex();
}

// A small dense number per component type (0, 1, 2, ...), the same in every world, so that
// a world can keep its pools in a plain array indexed by type.
template <class T>
int TypeIndexOf() {
  int value = TypeIndexHolder<T>::value;
  if (value == 0) [[unlikely]] {
    value = TypeIndexHolder<T>::value = NextTypeIndex();
  }
  return value - 1;
}

}  // namespace engine::ecs::internal
