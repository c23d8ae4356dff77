/*
 * Works off the BlockRespawnCmd entities that CharacterAddBoxSystem creates at a pick-up. Run ages
 * each command by the frame time and, once the level's period is reached, compares the water with
 * the stored place, calls Spawn if it is still dry and deletes the command. Each command gets one
 * attempt: a flooded place or a failed Spawn is not tried again.
 */
#include "runners/BlockRespawnSystem.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "frame/SceneData.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"
#include "runners/WaterView.h"

namespace Client::Systems {

void BlockRespawnSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _stagesService = in.Get<StagesService>();
  _commands = &world->Filter<BlockRespawnCmd>().End();
}

void BlockRespawnSystem::Run() {
  if (!_sceneData) return;
  const float dt = engine::Time::deltaTime;
  // Without water the height is minus infinity, so the test below passes for any finite place.
  // Water exactly level with the place already prevents the block.
  const float water = _sceneData->waterView ? _sceneData->waterView->Height() : -std::numeric_limits<float>::infinity();
  for (const engine::ecs::Entity e : *_commands) {
    BlockRespawnCmd& respawn = world->Get<BlockRespawnCmd>(e);
    respawn.timer += dt;
    if (respawn.timer < _sceneData->blockRespawnPeriod) continue;
    if (water < respawn.position.y) Spawn(respawn);
    world->DelEntity(e);
  }
}

void BlockRespawnSystem::Spawn(const BlockRespawnCmd& respawn) {
  // idStage was taken as the stage's sibling index at pick-up and is used here as an index into
  // the list, so both must keep the same order.
  const bool stageKnown = _stagesService && respawn.idStage >= 0 && respawn.idStage < _stagesService->GetStagesCount() &&
                          _stagesService->list[respawn.idStage] && _stagesService->list[respawn.idStage]->blocksParent;
  if (!_sceneData->blockPrefab || !stageKnown) {
    engine::Log::Error("Block| cannot respawn a block on stage {}: no block template or no such stage", respawn.idStage);
    return;
  }
  engine::Transform* parent = _stagesService->list[respawn.idStage]->blocksParent;
  const glm::quat heading = engine::EulerToQuat(glm::vec3(0, respawn.angleY, 0));
  engine::GameObject* block =
      engine::GameObject::Instantiate(_sceneData->blockPrefab->gameObject(), respawn.position, heading, parent);
  // The template may be kept hidden in the scene; the new block must show.
  block->SetActive(true);
  // One shared effect serves all respawns, so it is moved to the new block before it plays.
  if (engine::ParticleSystem* fx = _sceneData->spawnBlockFx) {
    fx->transform()->SetPosition(respawn.position);
    fx->Play();
  }
}

}  // namespace Client::Systems
