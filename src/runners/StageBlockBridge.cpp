/*
 * Links a bridge's scene object to its ECS entity: trigger contacts are queued in the entity's
 * TriggerEvent for systems to read later. SetEntity must come first, as contacts before it are
 * dropped. The other methods convert between step ids and positions and show or move the blocks
 * and the wall.
 */
#include "runners/StageBlockBridge.h"

#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "runners/RunnerComponents.h"

namespace Client::View {

void StageBlockBridge::SetEntity(engine::ecs::World& world, int entity) {
  ecsWorld = &world;
  ecsEntity = world.Pack(entity);
}

int StageBlockBridge::GetEntity() const {
  engine::ecs::Entity e = engine::ecs::kNoEntity;
  // The packed handle is checked on each call, so a destroyed entity gives kNoEntity.
  if (ecsWorld == nullptr || !ecsWorld->Unpack(ecsEntity, e)) return engine::ecs::kNoEntity;
  return e;
}

void StageBlockBridge::OnTriggerEnter(engine::Collider* other) { Report(other, true); }

void StageBlockBridge::OnTriggerExit(engine::Collider* other) { Report(other, false); }

void StageBlockBridge::Report(engine::Collider* other, bool entered) {
  if (!other) return;
  const int entity = GetEntity();
  if (entity == engine::ecs::kNoEntity) return;  // before the level's pipeline registered the bridge
  // Contacts of one frame share a single event, each list keeping arrival order.
  auto& event = ecsWorld->Get<TriggerEvent>(entity);
  (entered ? event.enter : event.exit).emplace_back(other);
}

int StageBlockBridge::GetBlockId(const glm::vec3& position) const {
  const float z = transform()->InverseTransformPoint(position).z;
  if (z < 0) return 0;
  // Local z 2.3 gives 2 and 2.5 gives 3. There is no upper limit: with 10 steps, z 10.6 gives 11.
  return static_cast<int>(z + 0.5f);
}

void StageBlockBridge::SetPlayerWallActive(bool v) {
  if (playerWall) playerWall->gameObject()->SetActive(v);
}

void StageBlockBridge::SetPlayerWallPosition(int id) {
  if (playerWall) playerWall->SetLocalPosition(glm::vec3(0, 0, static_cast<float>(id)));
}

void StageBlockBridge::SetBlockActive(int id, bool v) {
  // Ids off either end are ignored, which covers results of GetBlockId beyond the last step.
  if (!blocksParent || id < 0 || id >= blocksParent->childCount()) return;
  blocksParent->GetChild(id)->gameObject()->SetActive(v);
}

glm::vec3 StageBlockBridge::GetDestinationForAi() const {
  // For length 10 the stair ends at local z 10 and the target lies at 11.
  return transform()->TransformPoint(glm::vec3(0, 0, static_cast<float>(length) + 1));
}

void StageBlockBridge::OnCloned(const engine::CloneMap& map) {
  blocksParent = map.Remap(blocksParent);
  playerWall = map.Remap(playerWall);
  // A copy must not report into the source bridge's entity, so it stays unlinked until its own
  // SetEntity.
  ecsEntity = engine::ecs::PackedEntity{};
  ecsWorld = nullptr;
}

}  // namespace Client::View
