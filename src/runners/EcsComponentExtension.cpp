/*
 * Bounds-checked access to a bridge's step list, where a step outside the list reads as a default
 * block or owner.
 */
#include "runners/RunnerComponents.h"

namespace Client::EcsComponentExtension {

StageBlockBridge::Block GetBlockData(const StageBlockBridge& c, int id) {
  if (id < 0 || id >= static_cast<int>(c.blockOwner.size())) return StageBlockBridge::Block{};
  return c.blockOwner[id];
}

void SetBlockData(StageBlockBridge& c, int id, const StageBlockBridge::Block& d) {
  if (id < 0) return;  // step ids are never negative
  // The list grows on demand: writing step 4 into an empty list makes five entries, the first four
  // default ones.
  if (static_cast<int>(c.blockOwner.size()) <= id) c.blockOwner.resize(id + 1);
  c.blockOwner[id] = d;
}

engine::ecs::PackedEntity GetBlockOwner(const StageBlockBridge& c, int id) {
  if (id < 0 || id >= static_cast<int>(c.blockOwner.size())) return engine::ecs::PackedEntity{};
  return c.blockOwner[id].owner;
}

}  // namespace Client::EcsComponentExtension
