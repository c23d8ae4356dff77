/*
 * Walks the children of the stages parent once, fills the shared stage list and creates the
 * entities of the bridges. Systems that look stages up through the service depend on this having
 * run first.
 */
#include "runners/StagesInitSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "frame/SceneData.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageTransitionPoint.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"

namespace Client::Systems {

void StagesInitSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _stagesService = in.Get<StagesService>();
}

void StagesInitSystem::Init() {
  if (!_sceneData || !_stagesService || !_sceneData->stagesParent) {
    engine::Log::Error("Stages| no stages: the level has no stages parent or no stages service");
    return;
  }
  const engine::Transform* parent = _sceneData->stagesParent;
  // Sized up front so that list index and child index stay equal. Of three children where the
  // second has no stage view, the list becomes stage, null, stage, so readers must allow for null
  // entries.
  _stagesService->list.assign(parent->childCount(), nullptr);
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::GameObject* stageObject = parent->GetChild(i)->gameObject();
    StageView* stage = stageObject->GetComponent<StageView>();
    if (!stage) {
      engine::Log::Error("Stages| child {} '{}' of the stages parent has no stage view", i, stageObject->name);
      continue;
    }
    _stagesService->list[i] = stage;
    stage->transitionPoints = stageObject->GetComponentsInChildren<StageTransitionPoint>();
    stage->SetStageBackWallActive(false);
    for (View::StageBlockBridge* bridge : stage->blockBridges) {
      if (!bridge) continue;
      // The link goes both ways: the component holds the view, and the view is handed its entity.
      const engine::ecs::Entity e = world->NewEntity();
      world->Get<StageBlockBridge>(e).view = bridge;
      bridge->SetEntity(*world, e);
    }
  }
}

}  // namespace Client::Systems
