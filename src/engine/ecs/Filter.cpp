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

Filter::Iterator::Iterator(Filter* filter, int index, bool locks) : filter_(filter), index_(index), locks_(locks) {
  if (locks_) filter_->Lock();
}

Filter::Iterator::Iterator(const Iterator& other) : Iterator(other.filter_, other.index_, other.locks_) {}

Filter::Iterator::Iterator(Iterator&& other) noexcept
    : filter_(other.filter_), index_(other.index_), locks_(std::exchange(other.locks_, false)) {}

Filter::Iterator& Filter::Iterator::operator=(const Iterator& other) {
  if (this == &other) return *this;
  Release();
  filter_ = other.filter_;
  index_ = other.index_;
  locks_ = other.locks_;
  if (locks_) filter_->Lock();
  return *this;
}

Filter::Iterator& Filter::Iterator::operator=(Iterator&& other) noexcept {
  if (this == &other) return *this;
  Release();
  filter_ = other.filter_;
  index_ = other.index_;
  locks_ = std::exchange(other.locks_, false);
  return *this;
}

Filter::Iterator::~Iterator() { Release(); }

void Filter::Iterator::Release() {
  if (locks_) filter_->Unlock();
  locks_ = false;
}

Filter::Filter(World& world, std::vector<PoolBase*> include, std::vector<PoolBase*> exclude)
    : world_(&world), include_(std::move(include)), exclude_(std::move(exclude)) {}

Filter::Iterator Filter::begin() {
  if (lockCount_ == 0 && holes_ > 0) Compact();
  return Iterator(this, NextValid(0), true);
}

Filter::Iterator Filter::end() { return Iterator(this, static_cast<int>(entities_.size()), false); }

Entity Filter::First() const {
  const int i = NextValid(0);
  return i < static_cast<int>(entities_.size()) ? entities_[i] : kNoEntity;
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
}

void Filter::Compact() {
  int kept = 0;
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

bool Filter::IsCurrent(int index) const { return world_->IsCurrent(entities_[index], gens_[index]); }

}  // namespace engine::ecs
