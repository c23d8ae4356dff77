/*
 * For entities matching the filter, removes PlayerControll and the ground check and resets the
 * animator parameters, then removes Character_ClearControll so that the entity drops out of the
 * filter.
 */
#include "runners/PlayerClearControllSystem.h"

#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void PlayerClearControllSystem::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, Player, Character_ClearControll>().End();
}

void PlayerClearControllSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    world->Del<PlayerControll>(e);
    world->Del<Character_GroundCheck>(e);
    if (CharacterView* view = world->Get<Character>(e).view) view->ResetAnimatorPrms();
    world->Del<Character_ClearControll>(e);
  }
}

}  // namespace Client::Systems
