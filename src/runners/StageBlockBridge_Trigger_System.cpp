#include "runners/StageBlockBridge_Trigger_System.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"

namespace Client::Systems {

void StageBlockBridge_Trigger_System::Inject(const engine::ecs::Injector&) {
  _bridges = &world->Filter<StageBlockBridge, TriggerEvent>().End();
}

engine::ecs::Entity StageBlockBridge_Trigger_System::RunnerOf(const engine::Collider* collider) const {
  if (!collider) return engine::ecs::kNoEntity;
  const CharacterView* view = collider->gameObject()->GetComponentInParent<CharacterView>();
  if (!view || view->ecsWorld != world) return engine::ecs::kNoEntity;
  const engine::ecs::Entity runner = view->GetEntity();
  return runner != engine::ecs::kNoEntity && world->Has<Character>(runner) ? runner : engine::ecs::kNoEntity;
}

// A runner stepping onto the stair anywhere but its foot (from the side, or down from the
// top) counts the steps below its feet as passed: it pays for the step it stands on and the
// ones above, never for the ones it skipped. From the foot this is step -1, as for a fresh
// component.
void StageBlockBridge_Trigger_System::StartAtStepUnderFeet(engine::ecs::Entity runner, Character_OnBlockBridge& onBridge,
                                                           const StageBlockBridge& bridge) const {
  const Character& character = world->Get<Character>(runner);
  if (!bridge.view || !character.view) return;
  onBridge.blockId = bridge.view->GetBlockId(character.view->transform()->position()) - 1;
}

void StageBlockBridge_Trigger_System::Run() {
  for (const engine::ecs::Entity bridge : *_bridges) {
    const TriggerEvent& contacts = world->Get<TriggerEvent>(bridge);
    const engine::ecs::PackedEntity packedBridge = world->Pack(bridge);
    for (const auto& collider : contacts.enter) {
      const engine::ecs::Entity runner = RunnerOf(collider.get());
      if (runner == engine::ecs::kNoEntity) continue;
      const bool arriving = !world->Has<Character_OnBlockBridge>(runner);
      Character_OnBlockBridge& onBridge = world->Get<Character_OnBlockBridge>(runner);
      onBridge.Init(packedBridge);
      if (arriving) StartAtStepUnderFeet(runner, onBridge, world->Get<StageBlockBridge>(bridge));
    }
    for (const auto& collider : contacts.exit) {
      const engine::ecs::Entity runner = RunnerOf(collider.get());
      if (runner == engine::ecs::kNoEntity) continue;
      // A runner that is not on a bridge any more has nothing to leave; adding the component
      // here would leave it on no bridge.
      if (auto* onBridge = world->TryGet<Character_OnBlockBridge>(runner)) onBridge->needDestroy = true;
    }
  }
}

}  // namespace Client::Systems
