/*
 * Moves entities in and out of a component pool and reports to the world before and after each
 * change. sparse_ and owners_ point at each other, so both are updated before the closing OnAdded
 * or OnRemoved call.
 */
#include "engine/ecs/Pool.h"

#include "engine/core/Log.h"
#include "engine/ecs/World.h"

#include <algorithm>

namespace engine::ecs {

bool PoolBase::CanAttach(Entity e) const {
  if (world_->IsAlive(e)) return true;
  Log::Error("Ecs| component requested on dead entity {} (nothing added)", e);
  return false;
}

int PoolBase::Attach(Entity e) {
  world_->OnAdding(typeIndex_, e);
  int slot;
  if (freeSlots_.empty()) {
    slot = static_cast<int>(owners_.size());
    owners_.push_back(kNoEntity);
    // Keeps the component array as long as owners_, so one slot number indexes both.
    AppendSlot();
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  if (static_cast<unsigned>(e) >= sparse_.size()) {
    sparse_.resize(std::max<int>(e + 1, world_->EntityCapacity()), -1);
  }
  sparse_[e] = slot;
  owners_[slot] = e;
  ++count_;
  world_->OnAdded(typeIndex_, e);
  return slot;
}

void PoolBase::Del(Entity e) {
  if (!Has(e)) return;
  world_->OnRemoving(typeIndex_, e);
  const int slot = sparse_[e];
  sparse_[e] = -1;
  owners_[slot] = kNoEntity;
  freeSlots_.push_back(slot);
  --count_;
  // The slot is reset now, so Attach can hand it out again as it is.
  ResetSlot(slot);
  world_->OnRemoved(typeIndex_, e);
}

void PoolBase::DelAll() {
  // Removal never moves slots, so a single pass over them sees every holder once.
  for (int slot = 0; slot < static_cast<int>(owners_.size()) && count_ > 0; ++slot) {
    if (owners_[slot] != kNoEntity) Del(owners_[slot]);
  }
}

}  // namespace engine::ecs
