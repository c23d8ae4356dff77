#pragma once
#include "engine/ecs/Entity.h"
#include "engine/ecs/TypeIndex.h"

#include <concepts>
#include <type_traits>
#include <vector>

namespace engine::ecs {

class World;

// A component type may say what a recycled component is reset to with a static
// `AutoReset(T&)`; the pool finds it at compile time.
template <class T>
concept HasAutoReset = requires(T& component) { T::AutoReset(component); };

// The storage of one component type in one world, without the type: membership
// (which entity holds a component and in which slot) and the bookkeeping that keeps
// filters and entity lifetimes right when a component comes or goes.
//
// Components live in slots of one contiguous array. A removed component's slot is
// kept (after its reset) and handed to the next add, so removing never moves other
// components; adding may grow the array and move all of them.
class PoolBase {
 public:
  virtual ~PoolBase() = default;
  PoolBase(const PoolBase&) = delete;
  PoolBase& operator=(const PoolBase&) = delete;

  // True when `e` holds this pool's component (never for a dead entity or kNoEntity).
  bool Has(Entity e) const { return static_cast<unsigned>(e) < sparse_.size() && sparse_[e] >= 0; }
  // How many entities hold this component.
  int Count() const { return count_; }
  // The component type's dense index (see internal::TypeIndexOf).
  int TypeIndex() const { return typeIndex_; }
  // Removes the component from `e` (no-op when absent); the entity is recycled when this
  // was its last component.
  void Del(Entity e);
  // Removes the component from every entity that holds it (a one-frame strip).
  void DelAll();

 protected:
  PoolBase(World& world, int typeIndex) : world_(&world), typeIndex_(typeIndex) {}

  // Gives `e` a slot (a recycled one first) and tells the world; returns the slot.
  // `e` must be alive and not hold the component yet.
  int Attach(Entity e);
  // False (with an error line) when `e` is dead or kNoEntity: components cannot be added there.
  bool CanAttach(Entity e) const;
  // Appends a fresh component to the storage: the first use of a slot.
  virtual void AppendSlot() = 0;
  // Resets the component of a slot that has just been given up.
  virtual void ResetSlot(int slot) = 0;

  std::vector<int> sparse_;     // entity -> slot, -1 when the entity has no component here
  std::vector<Entity> owners_;  // slot -> entity, -1 when the slot is free

 private:
  World* world_;
  int typeIndex_;
  std::vector<int> freeSlots_;  // given-up slots, the most recently freed last
  int count_ = 0;
};

// The storage of component type T. Get is get-or-add.
//
// A reference or pointer to a component stays valid until the next add of a component of
// the same type to any entity (which may grow the array); removals never move components.
template <class T>
class Pool final : public PoolBase {
  static_assert(std::is_default_constructible_v<T>, "a component type must be default-constructible");
  static_assert(std::is_move_assignable_v<T> && std::is_move_constructible_v<T>,
                "a component type must be movable (its storage grows and is reset by assignment)");

 public:
  explicit Pool(World& world) : PoolBase(world, internal::TypeIndexOf<T>()) {}

  // The component of `e`, added first when absent. For a dead entity an error is logged
  // and a throw-away component is returned, so the world is never touched.
  T& Get(Entity e) {
    if (Has(e)) return items_[sparse_[e]];
    return AddNew(e);
  }
  // Same as Get (get-or-add); reads better where the component is known to be new.
  T& Add(Entity e) { return Get(e); }
  // The component of `e`, or nullptr when it has none.
  T* TryGet(Entity e) { return Has(e) ? &items_[sparse_[e]] : nullptr; }
  const T* TryGet(Entity e) const { return Has(e) ? &items_[sparse_[e]] : nullptr; }

 private:
  T& AddNew(Entity e) {
    if (!CanAttach(e)) {
      scratch_ = T{};
      return scratch_;
    }
    return items_[Attach(e)];
  }

  void AppendSlot() override {
    items_.emplace_back();
    if constexpr (HasAutoReset<T>) T::AutoReset(items_.back());
  }

  void ResetSlot(int slot) override {
    if constexpr (HasAutoReset<T>) {
      T::AutoReset(items_[slot]);
    } else {
      items_[slot] = T{};  // also frees what the component held (strings, vectors)
    }
  }

  std::vector<T> items_;  // slot -> component
  T scratch_{};           // handed out for components of dead entities
};

}  // namespace engine::ecs
