/*
 * Reacts to stage changes of the player alone: opponents' events lack the Player component, and an
 * event without a new stage is skipped.
 */
#include "runners/PlayerNewStageSystem.h"

#include "runners/RunnerComponents.h"
#include "runners/StageView.h"

namespace Client::Systems {

void PlayerNewStageSystem::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Player, CharacterNewStageEvent>().End();
}

void PlayerNewStageSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    if (StageView* stage = world->Get<CharacterNewStageEvent>(e).newStageView) stage->SetStageBackWallActive(true);
  }
}

}  // namespace Client::Systems
