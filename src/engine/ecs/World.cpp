/*
 * Keeps entity ids, their generations and component counts, and the filters in step with the
 * component pools. gens_, alive_ and componentCounts_ are parallel arrays indexed by entity, so
 * NewEntity grows them together. The pools call back around an add or remove: OnAdding and
 * OnRemoving take the entity out of filters while the old state still holds, OnAdded and OnRemoved
 * let it into others once the new state does. The component count reaching zero in OnRemoved is
 * what recycles an entity.
 */
#include "engine/ecs/World.h"

#include "engine/core/Log.h"

#include <climits>

namespace engine::ecs {

// World::Filter limits its own type list at compile time; types chained on with Inc or Exc are
// checked here, at run time.
void FilterBuilder::AddType(internal::TypeList& list, int typeIndex) {
  if (!list.Add(typeIndex)) {
    Log::Error("Ecs| filter holds at most {} included and {} excluded types; one more is ignored",
               internal::TypeList::kCapacity, internal::TypeList::kCapacity);
  }
}

Filter& FilterBuilder::End() { return world_->FindOrCreateFilter(include_, exclude_); }

World::~World() { Destroy(); }

Entity World::NewEntity() {
  Entity e;
  if (!freeIds_.empty()) {
    e = freeIds_.back();
    freeIds_.pop_back();
  } else {
    e = static_cast<Entity>(gens_.size());
    gens_.push_back(1);
    alive_.push_back(0);
    componentCounts_.push_back(0);
  }
  alive_[e] = 1;
  componentCounts_[e] = 0;
  ++liveCount_;
  return e;
}

void World::DelEntity(Entity e) {
  if (!IsAlive(e)) return;
  // The last removal recycles the entity; one without components is recycled here.
  for (const auto& pool : pools_) {
    if (componentCounts_[e] == 0) break;
    if (pool && pool->Has(e)) pool->Del(e);
  }
  if (IsAlive(e)) Recycle(e);
}

PackedEntity World::Pack(Entity e) const {
  if (!IsAlive(e)) return PackedEntity{};
  return PackedEntity{e, gens_[e]};
}

bool World::Unpack(const PackedEntity& p, Entity& out) const {
  if (!IsCurrent(p.id, p.gen)) {
    out = kNoEntity;
    return false;
  }
  out = p.id;
  return true;
}

void World::DelAll(int typeIndex) {
  if (PoolBase* pool = FindPool(typeIndex)) pool->DelAll();
}

// Ids and generations start over at 0 and 1, so a PackedEntity kept from before could match a new
// entity; drop handles together with the references.
void World::Destroy() {
  // Filters point at pools, so they go first.
  filterByHash_.clear();
  includedBy_.clear();
  excludedBy_.clear();
  filters_.clear();
  pools_.clear();
  gens_.clear();
  alive_.clear();
  componentCounts_.clear();
  freeIds_.clear();
  liveCount_ = 0;
}

// The three arrays share one size. Index 4 arriving when there are 2 entries grows them to 5, and
// pools_ holds null for a skipped type until its own pool is created.
void World::MakeRoomForType(int typeIndex) {
  if (static_cast<unsigned>(typeIndex) < pools_.size()) return;
  pools_.resize(typeIndex + 1);
  includedBy_.resize(typeIndex + 1);
  excludedBy_.resize(typeIndex + 1);
}

Filter& World::FindOrCreateFilter(const internal::TypeList& include, const internal::TypeList& exclude) {
  // Systems look their filters up every run, so a lookup allocates nothing.
  const std::uint64_t hash = include.Hash() * 31 + exclude.Hash();
  // Different type sets can share a hash, so HasTypes decides among the candidates.
  const auto [first, last] = filterByHash_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (it->second->HasTypes(include, exclude)) return *it->second;

  std::vector<PoolBase*> includePools, excludePools;
  // Inc and Exc create the pool before adding the type to the list, so these entries are set.
  for (const int t : include) includePools.push_back(pools_[t].get());
  for (const int t : exclude) excludePools.push_back(pools_[t].get());
  filters_.push_back(std::unique_ptr<engine::ecs::Filter>(
      new engine::ecs::Filter(*this, include, exclude, std::move(includePools), std::move(excludePools))));
  engine::ecs::Filter* filter = filters_.back().get();
  for (const int t : include) includedBy_[t].push_back(filter);
  for (const int t : exclude) excludedBy_[t].push_back(filter);
  filterByHash_.emplace(hash, filter);
  FillFilter(*filter);
  return *filter;
}

void World::FillFilter(engine::ecs::Filter& filter) const {
  // Entities that already match join in id order.
  for (Entity e = 0; e < EntityCapacity(); ++e) {
    if (alive_[e] && filter.Matches(e)) filter.Join(e, gens_[e]);
  }
}

void World::OnAdding(int typeIndex, Entity e) {
  // Checked before the component arrives: matching now means leaving once it is there.
  for (engine::ecs::Filter* f : excludedBy_[typeIndex])
    if (f->Matches(e)) f->OnUnmatch(e);
}

void World::OnAdded(int typeIndex, Entity e) {
  ++componentCounts_[e];
  for (engine::ecs::Filter* f : includedBy_[typeIndex])
    if (f->Matches(e)) f->OnMatch(e, gens_[e]);
}

void World::OnRemoving(int typeIndex, Entity e) {
  // Checked while the component is still there: matching now means leaving without it.
  for (engine::ecs::Filter* f : includedBy_[typeIndex])
    if (f->Matches(e)) f->OnUnmatch(e);
}

void World::OnRemoved(int typeIndex, Entity e) {
  for (engine::ecs::Filter* f : excludedBy_[typeIndex])
    if (f->Matches(e)) f->OnMatch(e, gens_[e]);
  if (--componentCounts_[e] == 0) Recycle(e);
}

void World::Recycle(Entity e) {
  alive_[e] = 0;
  // Wraps to 1 instead of overflowing, so 0 is never a generation.
  gens_[e] = gens_[e] == INT_MAX ? 1 : gens_[e] + 1;
  freeIds_.push_back(e);
  --liveCount_;
}

}  // namespace engine::ecs
