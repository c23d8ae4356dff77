#pragma once
#include "engine/ecs/Entity.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/Pool.h"
#include "engine/ecs/TypeIndex.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::ecs {

// Collects the component types of a filter: world.Filter<A, B>().Exc<C>().End().
class FilterBuilder {
 public:
  // Also requires component type T.
  template <class T>
  FilterBuilder& Inc();
  // Leaves out entities holding component type T.
  template <class T>
  FilterBuilder& Exc();
  // The world's filter for these types: the same object for the same set of types,
  // whatever order they were named in.
  Filter& End();

 private:
  friend class World;
  explicit FilterBuilder(World& world) : world_(&world) {}

  // Adds a type to a list, with an error line when the list is full.
  static void AddType(internal::TypeList& list, int typeIndex);

  World* world_;
  internal::TypeList include_;
  internal::TypeList exclude_;
};

// The entities of one world, their components (one pool per type) and the filters over them.
//
// Conventions the game relies on:
// - Get is get-or-add; a new component of a type with `static void AutoReset(T&)` starts
//   as that routine left it (it runs when a slot is first used and on every removal);
//   other types start value-initialised.
// - An entity whose last component is removed is recycled: its generation moves on, so
//   PackedEntity handles of it stop unpacking. A new entity without components stays
//   alive until DelEntity or until it gains and loses a component.
// - A component reference stays valid until the next add of the same type (see Pool).
// Everything runs on one thread.
class World {
 public:
  World() = default;
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A new live entity without components (a recycled id when one is free).
  Entity NewEntity();
  // Removes all components of `e` and recycles it; no-op for a dead entity.
  void DelEntity(Entity e);
  // True while `e` has been created and not yet recycled.
  bool IsAlive(Entity e) const { return static_cast<unsigned>(e) < alive_.size() && alive_[e]; }
  // A handle of `e` that stops unpacking once `e` is recycled; the empty handle for a dead `e`.
  PackedEntity Pack(Entity e) const;
  // Writes the entity of `p` to `out` and returns true while it is the same live entity;
  // false (leaving `out` at kNoEntity) once recycled or for the empty handle.
  bool Unpack(const PackedEntity& p, Entity& out) const;

  // The component T of `e`, added when absent (get-or-add).
  template <class T>
  T& Get(Entity e) {
    return GetPool<T>().Get(e);
  }
  // Same as Get (get-or-add), for readability where the component is new.
  template <class T>
  T& Add(Entity e) {
    return GetPool<T>().Get(e);
  }
  // True when `e` holds a T.
  template <class T>
  bool Has(Entity e) const {
    const PoolBase* pool = FindPool(internal::TypeIndexOf<T>());
    return pool != nullptr && pool->Has(e);
  }
  // The T of `e`, or nullptr when it has none (never adds).
  template <class T>
  T* TryGet(Entity e) {
    PoolBase* pool = FindPool(internal::TypeIndexOf<T>());
    return pool != nullptr ? static_cast<Pool<T>*>(pool)->TryGet(e) : nullptr;
  }
  template <class T>
  const T* TryGet(Entity e) const {
    const PoolBase* pool = FindPool(internal::TypeIndexOf<T>());
    return pool != nullptr ? static_cast<const Pool<T>*>(pool)->TryGet(e) : nullptr;
  }
  // Removes T from `e` (no-op when absent); the entity is recycled when it was the last.
  template <class T>
  void Del(Entity e) {
    if (PoolBase* pool = FindPool(internal::TypeIndexOf<T>())) pool->Del(e);
  }
  // Removes T from every entity.
  template <class T>
  void DelAll() {
    DelAll(internal::TypeIndexOf<T>());
  }
  // Removes the component type of this dense index from every entity (used by strip points).
  void DelAll(int typeIndex);
  // The number of components of `e` (0 for a dead entity).
  int ComponentCount(Entity e) const { return IsAlive(e) ? componentCounts_[e] : 0; }
  // The pool of T, created on first use; caching it skips the type lookup in hot loops.
  template <class T>
  Pool<T>& GetPool();

  // Starts a filter over the included types (at least one); finish it with End().
  template <class... Inc>
  FilterBuilder Filter();

  // The number of live entities.
  int EntityCount() const { return liveCount_; }
  // Drops every entity, component and filter; the world is empty and usable afterwards.
  // Filter references and component references taken before are invalid.
  void Destroy();

 private:
  friend class PoolBase;
  friend class engine::ecs::Filter;
  friend class FilterBuilder;

  PoolBase* FindPool(int typeIndex) const {
    return static_cast<unsigned>(typeIndex) < pools_.size() ? pools_[typeIndex].get() : nullptr;
  }
  // Out of line so that the hot lookup in GetPool stays small.
  template <class T>
  Pool<T>& CreatePool();
  void MakeRoomForType(int typeIndex);
  engine::ecs::Filter& FindOrCreateFilter(const internal::TypeList& include, const internal::TypeList& exclude);
  void FillFilter(engine::ecs::Filter& filter) const;
  // True when `e` is alive with this generation.
  bool IsCurrent(Entity e, int gen) const { return IsAlive(e) && gens_[e] == gen; }
  // The number of entity ids handed out so far (live or free).
  int EntityCapacity() const { return static_cast<int>(gens_.size()); }

  // Called by the pools around every add and remove to keep filters and lifetimes right.
  void OnAdding(int typeIndex, Entity e);
  void OnAdded(int typeIndex, Entity e);
  void OnRemoving(int typeIndex, Entity e);
  void OnRemoved(int typeIndex, Entity e);
  void Recycle(Entity e);

  std::vector<int> gens_;             // entity -> generation (already moved on for a free id)
  std::vector<char> alive_;           // entity -> 1 while alive
  std::vector<int> componentCounts_;  // entity -> number of components
  std::vector<Entity> freeIds_;       // recycled ids, the most recent last
  int liveCount_ = 0;

  std::vector<std::unique_ptr<PoolBase>> pools_;                  // by type index
  std::vector<std::unique_ptr<engine::ecs::Filter>> filters_;
  std::vector<std::vector<engine::ecs::Filter*>> includedBy_;     // type index -> filters including it
  std::vector<std::vector<engine::ecs::Filter*>> excludedBy_;     // type index -> filters excluding it
  std::unordered_multimap<std::uint64_t, engine::ecs::Filter*> filterByHash_;   // by hash of the type lists
};

template <class T>
Pool<T>& World::GetPool() {
  PoolBase* pool = FindPool(internal::TypeIndexOf<T>());
  return pool != nullptr ? *static_cast<Pool<T>*>(pool) : CreatePool<T>();
}

template <class T>
[[gnu::noinline]] Pool<T>& World::CreatePool() {
  const int index = internal::TypeIndexOf<T>();
  MakeRoomForType(index);
  pools_[index] = std::make_unique<Pool<T>>(*this);
  return *static_cast<Pool<T>*>(pools_[index].get());
}

template <class... Inc>
FilterBuilder World::Filter() {
  static_assert(sizeof...(Inc) > 0, "a filter includes at least one component type");
  static_assert(sizeof...(Inc) <= internal::TypeList::kCapacity, "too many component types in one filter");
  FilterBuilder builder(*this);
  (builder.Inc<Inc>(), ...);
  return builder;
}

template <class T>
FilterBuilder& FilterBuilder::Inc() {
  world_->GetPool<T>();
  AddType(include_, internal::TypeIndexOf<T>());
  return *this;
}

template <class T>
FilterBuilder& FilterBuilder::Exc() {
  world_->GetPool<T>();
  AddType(exclude_, internal::TypeIndexOf<T>());
  return *this;
}

}  // namespace engine::ecs
