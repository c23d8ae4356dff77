#pragma once
#include "engine/ecs/Entity.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace engine::ecs {

class PoolBase;
class World;

namespace internal {

// A small sorted set of component type indices, stored inline so that looking a filter up
// allocates nothing.
class TypeList {
 public:
  static constexpr int kCapacity = 16;
  // Adds a type (a repeat is ignored); false when the list is full.
  bool Add(int typeIndex);
  const int* begin() const { return types_.data(); }
  const int* end() const { return types_.data() + count_; }
  std::uint64_t Hash() const;
  bool operator==(const TypeList& other) const;

 private:
  std::array<int, kCapacity> types_{};
  int count_ = 0;
};

}  // namespace internal

// The live entities that hold all included component types and none of the excluded
// ones, kept up to date as components come and go (never recomputed per query).
//
// Order: entities are listed in the order in which they joined; one leaving keeps the
// relative order of the others. A leaving entity leaves a hole; holes are closed up
// (outside iterations) once they outnumber the members, so iteration stays O(members).
//
// Iteration locks the filter: while any iterator from begin() is alive (nested loops
// included), membership changes are queued and applied when the outermost iteration ends.
// Has/Get on the world see every change at once; only the filter's list waits. An entity
// destroyed (or recycled) meanwhile is skipped rather than handed out as a stale id.
class Filter {
 public:
  // Forward iterator over member entities; the one from begin() holds the filter's lock.
  // The list cannot grow or move while the filter is locked, so raw positions stay valid.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entity;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entity*;
    using reference = Entity;

    Iterator() = default;
    Iterator(const Iterator& other);
    Iterator(Iterator&& other) noexcept;
    Iterator& operator=(const Iterator& other);
    Iterator& operator=(Iterator&& other) noexcept;
    ~Iterator() { Release(); }

    Entity operator*() const { return *at_; }
    Iterator& operator++() {
      at_ = filter_->NextValid(at_ + 1, end_);
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    friend class Filter;
    Iterator(Filter* filter, const Entity* at, const Entity* end, bool locks)
        : filter_(filter), at_(at), end_(end), locks_(locks) {
      if (locks_) filter_->Lock();
    }
    void Release() {
      if (locks_) filter_->Unlock();
      locks_ = false;
    }

    Filter* filter_ = nullptr;
    const Entity* at_ = nullptr;
    const Entity* end_ = nullptr;
    bool locks_ = false;
  };

  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // First member in order; locks the filter until the iterator (and its copies) are gone.
  // begin() never compacts: an end() taken before it must stay valid. An empty list is not
  // locked (there is nothing to hand out, and a loop over it is the common case of a system
  // with nothing to do this frame).
  Iterator begin() {
    if (entities_.empty()) return Iterator(this, ListEnd(), ListEnd(), false);
    return Iterator(this, NextValid(ListBegin(), ListEnd()), ListEnd(), true);
  }
  // Past the last member; holds no lock. Taken before begin(), it stays valid as long as
  // the membership does not change in between.
  Iterator end() { return Iterator(this, ListEnd(), ListEnd(), false); }
  // Number of members (during an iteration: as of its start, queued changes not counted).
  int Count() const { return count_; }
  // True when the filter has no member.
  bool Empty() const { return count_ == 0; }
  // The first member in order, or kNoEntity when there is none.
  Entity First() const;
  // True when `e` is listed (during an iteration: as of its start).
  bool Contains(Entity e) const;
  // True while an iteration is running.
  bool IsLocked() const { return lockCount_ > 0; }

 private:
  friend class World;

  struct PendingChange {
    Entity entity;
    int gen;
    bool join;
  };

  Filter(World& world, const internal::TypeList& includeTypes, const internal::TypeList& excludeTypes,
         std::vector<PoolBase*> include, std::vector<PoolBase*> exclude);
  bool HasTypes(const internal::TypeList& include, const internal::TypeList& exclude) const {
    return includeTypes_ == include && excludeTypes_ == exclude;
  }

  // True when `e` now holds every included type and no excluded one.
  bool Matches(Entity e) const;
  // The world reports that `e` starts or stops matching; applied now or queued under a lock.
  void OnMatch(Entity e, int gen);
  void OnUnmatch(Entity e);

  void Join(Entity e, int gen);
  void Leave(Entity e);
  void Lock() { ++lockCount_; }
  void Unlock();
  void Compact();
  // The first entry from `at` on that holds a live member (`end` when none).
  const Entity* NextValid(const Entity* at, const Entity* end) const {
    while (at != end && (*at < 0 || (!pending_.empty() && !IsCurrent(at)))) ++at;
    return at;
  }
  // False when the entry's entity has been destroyed (or its id reused) during this lock.
  bool IsCurrent(const Entity* entry) const;
  const Entity* ListBegin() const { return entities_.data(); }
  const Entity* ListEnd() const { return entities_.data() + entities_.size(); }

  World* world_;
  internal::TypeList includeTypes_;
  internal::TypeList excludeTypes_;
  std::vector<PoolBase*> include_;
  std::vector<PoolBase*> exclude_;
  std::vector<Entity> entities_;  // members in joining order; -1 marks a hole
  std::vector<int> gens_;         // the generation each member had when it joined
  std::vector<int> position_;     // entity -> index in entities_, -1 when not a member
  std::vector<PendingChange> pending_;  // changes made during the current lock, in order
  int count_ = 0;
  int holes_ = 0;
  int lockCount_ = 0;
};

}  // namespace engine::ecs
