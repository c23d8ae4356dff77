#pragma once
#include <glm/glm.hpp>

#include "engine/ecs/Entity.h"
#include "engine/scene/Component.h"

namespace engine {
class Transform;
namespace ecs {
class World;
}
}  // namespace engine

// The bridge behaviour shares its name with the bridge's component (Client::StageBlockBridge),
// so it lives in Client::View.
namespace Client::View {

// A stair of `length` steps leading up to the next stage, one block per step. Step i spans
// local z from i to i + 1 (the object's local z runs up the stair); its block sits at
// (0, 0, i + 0.5) under blocksParent. Its trigger reports runners entering and leaving to the
// bridge's entity.
class StageBlockBridge : public engine::Cloneable<StageBlockBridge> {
 public:
  int length = 10;                             // number of steps, ids 0 .. length - 1
  engine::Transform* blocksParent = nullptr;   // parent of the blocks laid on the steps
  engine::Transform* playerWall = nullptr;     // stands in front of a runner that cannot pay
  engine::ecs::PackedEntity ecsEntity;         // the bridge's entity (write it with SetEntity)
  engine::ecs::World* ecsWorld = nullptr;      // the world of ecsEntity (write it with SetEntity)

  void SetEntity(engine::ecs::World& world, int entity);
  // The bridge's entity while it is alive in ecsWorld, else -1.
  int GetEntity() const;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  // The step under a world point: 0 before the stair, otherwise the nearest whole local z
  // (halves going up).
  int GetBlockId(const glm::vec3& position) const;
  // Where step `id`'s block sits under blocksParent.
  static glm::vec3 GetBlockLocalPosition(int id) { return glm::vec3(0, 0, id + 0.5f); }
  void SetPlayerWallActive(bool v);
  // The wall stands at the start of step `id`.
  void SetPlayerWallPosition(int id);
  // Shows or hides the block of step `id`, when there is one.
  void SetBlockActive(int id, bool v);
  // A point just past the top of the stair, for opponents walking up it.
  glm::vec3 GetDestinationForAi() const;

  void OnCloned(const engine::CloneMap& map) override;

 private:
  void Report(engine::Collider* other, bool entered);
};

}  // namespace Client::View

namespace Client {
using StageBlockBridgeView = View::StageBlockBridge;
}
