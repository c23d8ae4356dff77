/*
 * Carries out the request to end steering for the player's runner; opponents carrying the same
 * request do not match the filter.
 */
#include "runners/PlayerClearControlSystem.h"

#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void PlayerClearControlSystem::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, Player, Character_ClearControl>().End();
}

void PlayerClearControlSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    world->Del<PlayerControl>(e);
    world->Del<Character_GroundCheck>(e);
    if (CharacterView* view = world->Get<Character>(e).view) view->ResetAnimatorPrms();
    // The request is part of the filter, so removing it last makes this work happen once.
    world->Del<Character_ClearControl>(e);
  }
}

}  // namespace Client::Systems
