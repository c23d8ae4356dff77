/*
 * Maintains a filter's member list from the changes the world reports, so a query walks a ready
 * list instead of testing entities. OnMatch and OnUnmatch change the list at once while no lock is
 * held; otherwise they queue, and the Unlock that brings the lock count to zero replays the queue.
 * entities_ and gens_ run in parallel and position_ maps an entity back to its index in both, so
 * Join, Leave and Compact must keep the three in step.
 */
#include "engine/ecs/Filter.h"

#include "engine/ecs/Pool.h"
#include "engine/ecs/World.h"

#include <utility>

namespace engine::ecs {
namespace {

// Holes are closed up outside iterations once they outnumber the members (and there are
// enough of them to be worth a pass), so churn costs amortised O(1) per change.
constexpr int kHoleSlack = 32;

}  // namespace

namespace internal {

bool TypeList::Add(int typeIndex) {
  int at = 0;
  while (at < count_ && types_[at] < typeIndex) ++at;
  // The duplicate test comes before the capacity test, so a repeat still succeeds on a full list.
  if (at < count_ && types_[at] == typeIndex) return true;
  if (count_ == kCapacity) return false;
  for (int i = count_; i > at; --i) types_[i] = types_[i - 1];
  types_[at] = typeIndex;
  ++count_;
  return true;
}

// Equal sets hash alike whatever order they were added in, because Add sorts; different sets may
// still collide, so a match needs operator== as well.
std::uint64_t TypeList::Hash() const {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the sorted indices
  for (const int t : *this) {
    h ^= static_cast<std::uint64_t>(t) + 1;
    h *= 1099511628211ull;
  }
  return h;
}

bool TypeList::operator==(const TypeList& other) const {
  if (count_ != other.count_) return false;
  for (int i = 0; i < count_; ++i)
    if (types_[i] != other.types_[i]) return false;
  return true;
}

}  // namespace internal

// Delegating to the locking constructor gives the copy a lock of its own, matched by its own
// Release.
Filter::Iterator::Iterator(const Iterator& other) : Iterator(other.filter_, other.at_, other.end_, other.locks_) {}

Filter::Iterator::Iterator(Iterator&& other) noexcept
    : filter_(other.filter_), at_(other.at_), end_(other.end_), locks_(std::exchange(other.locks_, false)) {}

Filter::Iterator& Filter::Iterator::operator=(const Iterator& other) {
  if (this == &other) return *this;
  // The old lock goes back before filter_ is overwritten. When both iterators lock the same
  // filter, other's lock keeps the count above zero, so nothing is replayed while its positions
  // are copied.
  Release();
  filter_ = other.filter_;
  at_ = other.at_;
  end_ = other.end_;
  locks_ = other.locks_;
  if (locks_) filter_->Lock();
  return *this;
}

Filter::Iterator& Filter::Iterator::operator=(Iterator&& other) noexcept {
  if (this == &other) return *this;
  Release();
  filter_ = other.filter_;
  at_ = other.at_;
  end_ = other.end_;
  locks_ = std::exchange(other.locks_, false);
  return *this;
}

Filter::Filter(World& world, const internal::TypeList& includeTypes, const internal::TypeList& excludeTypes,
               std::vector<PoolBase*> include, std::vector<PoolBase*> exclude)
    : world_(&world),
      includeTypes_(includeTypes),
      excludeTypes_(excludeTypes),
      include_(std::move(include)),
      exclude_(std::move(exclude)) {}

Entity Filter::First() const {
  const Entity* first = NextValid(ListBegin(), ListEnd());
  return first != ListEnd() ? *first : kNoEntity;
}

bool Filter::Contains(Entity e) const {
  return static_cast<unsigned>(e) < position_.size() && position_[e] >= 0;
}

bool Filter::Matches(Entity e) const {
  for (const PoolBase* pool : include_)
    if (!pool->Has(e)) return false;
  for (const PoolBase* pool : exclude_)
    if (pool->Has(e)) return false;
  return true;
}

void Filter::OnMatch(Entity e, int gen) {
  if (lockCount_ > 0) {
    pending_.push_back({e, gen, true});
  } else {
    Join(e, gen);
  }
}

void Filter::OnUnmatch(Entity e) {
  if (lockCount_ > 0) {
    pending_.push_back({e, 0, false});
  } else {
    Leave(e);
  }
}

void Filter::Join(Entity e, int gen) {
  if (static_cast<unsigned>(e) >= position_.size()) position_.resize(e + 1, -1);
  if (position_[e] >= 0) Leave(e);  // an older entry under the same id goes first
  position_[e] = static_cast<int>(entities_.size());
  entities_.push_back(e);
  gens_.push_back(gen);
  ++count_;
}

void Filter::Leave(Entity e) {
  if (!Contains(e)) return;
  entities_[position_[e]] = -1;
  position_[e] = -1;
  --count_;
  ++holes_;
  // With 40 members and 33 holes nothing happens yet; four leaves later there are 36 members and
  // 37 holes, and the list is compacted.
  if (lockCount_ == 0 && holes_ > kHoleSlack && holes_ > count_) Compact();
}

void Filter::Unlock() {
  if (--lockCount_ > 0) return;
  // Replaying in order keeps the final membership equal to the world's state, and the
  // joining order equal to the order in which the entities started to match.
  for (const PendingChange& change : pending_) {
    if (change.join) {
      Join(change.entity, change.gen);
    } else {
      Leave(change.entity);
    }
  }
  pending_.clear();
  if (holes_ > kHoleSlack && holes_ > count_) Compact();
}

void Filter::Compact() {
  int kept = 0;
  // kept never passes i, so entries move towards the front in place and keep their order: {4, -1,
  // 9} becomes {4, 9} and position_[9] goes from 2 to 1.
  for (int i = 0; i < static_cast<int>(entities_.size()); ++i) {
    const Entity e = entities_[i];
    if (e < 0) continue;
    entities_[kept] = e;
    gens_[kept] = gens_[i];
    position_[e] = kept;
    ++kept;
  }
  entities_.resize(kept);
  gens_.resize(kept);
  holes_ = 0;
}

bool Filter::IsCurrent(const Entity* entry) const {
  return world_->IsCurrent(*entry, gens_[entry - entities_.data()]);
}

}  // namespace engine::ecs
