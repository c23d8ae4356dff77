/*
 * Settles blocks that were knocked loose. Once a period Run walks the BlockFall entities and ends
 * a fall when the body is gone, the block has dropped past the stages or it has come to rest. For
 * a resting block the level's delete type chooses between hiding it with a delayed destroy and
 * LayBackOnStage, which makes it a block that CharacterAddBoxSystem accepts again. Ending a fall
 * deletes its entity, so a block is settled once.
 */
#include "runners/BlockFallSystem.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/SceneData.h"
#include "runners/BlockView.h"
#include "runners/MaterialLook.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"

namespace Client::Systems {

void BlockFallSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _falls = &world->Filter<BlockFall>().End();
}

void BlockFallSystem::Run() {
  const float s = updateTime + engine::Time::deltaTime;
  updateTime = s;
  if (s < kPeriod) return;
  updateTime = s - kPeriod;  // one period is taken off; a longer gap carries over

  // Without SceneData the type is Destroy, so RepeatedUse implies that _sceneData is set;
  // LayBackOnStage relies on this when it reads the ground layer and the default material.
  const BlockDelType delType = _sceneData ? _sceneData->blockDelType : BlockDelType::Destroy;
  const float fallOut = FallOutHeight();
  for (const engine::ecs::Entity e : *_falls) {
    BlockFall& fall = world->Get<BlockFall>(e);
    engine::Rigidbody* body = fall.rigidbody;
    if (!body) {  // the block is gone
      world->DelEntity(e);
      continue;
    }
    fall.time += s;
    engine::GameObject* block = body->gameObject();
    if (block->transform()->position().y < fallOut) {
      block->SetActive(false);
      if (delType == BlockDelType::Destroy) engine::GameObject::Destroy(block, kDestroyDelay);
      world->DelEntity(e);
      continue;
    }
    const glm::vec3 velocity = body->velocity();
    // Both tests are needed: a block that has only just come loose may still be slow. The limit is
    // on the squared speed, so 0.05 means about 0.22 units per second.
    if (fall.time <= kMinFallTime || glm::dot(velocity, velocity) >= kRestSpeedSqr) continue;

    switch (delType) {
      case BlockDelType::Destroy:
        block->SetActive(false);
        engine::GameObject::Destroy(block, kDestroyDelay);
        break;
      case BlockDelType::RepeatedUse:
        LayBackOnStage(block);
        break;
    }
    world->DelEntity(e);
  }
}

float BlockFallSystem::FallOutHeight() const {
  const engine::Transform* stages = _sceneData ? _sceneData->stagesParent : nullptr;
  // No height lies below minus infinity, so without stages no block counts as fallen off.
  if (!stages || stages->childCount() == 0) return -std::numeric_limits<float>::infinity();
  float lowest = std::numeric_limits<float>::infinity();
  for (const engine::Transform* stage : stages->children()) lowest = std::min(lowest, stage->position().y);
  // Stages at heights 0 and 5 give 0 - 20 = -20.
  return lowest - kFallOutDepth;
}

void BlockFallSystem::LayBackOnStage(engine::GameObject* block) {
  engine::RaycastHit hit;
  StageView* stage = nullptr;
  if (engine::Physics::Raycast(block->transform()->position(), raycastDir, &hit, kGroundRayLength,
                               _sceneData->groundLayer))
    stage = hit.collider->gameObject()->GetComponentInParent<StageView>();
  if (!stage || !stage->blocksParent) {
    // No ground under it, or ground of no stage: it cannot be a free block anywhere.
    engine::Log::Info("Fail find stage for block parent");
    block->SetActive(false);
    return;
  }
  // CharacterAddBoxSystem skips a block with any other tag.
  block->tag = kTagBox;
  block->transform()->SetParent(stage->blocksParent, true);
  block->SetLayer(kLayerFreeBlock);
  // Back to what a fresh free block is: a kinematic trigger that only pick-ups see.
  if (auto* body = block->GetComponent<engine::Rigidbody>()) {
    body->SetVelocity(glm::vec3(0));
    body->SetAngularVelocity(glm::vec3(0));
    body->SetKinematic(true);
  }
  if (auto* collider = block->GetComponent<engine::Collider>()) collider->SetTrigger(true);
  // Picking this block up again must not schedule a fresh one where it happened to land.
  if (auto* view = block->GetComponent<BlockView>()) view->needRespawn = false;
  MaterialLook::ApplyTo(block, _sceneData->blockDefaultMaterial);
}

}  // namespace Client::Systems
