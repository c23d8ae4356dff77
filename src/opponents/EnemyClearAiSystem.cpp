/*
 * Strips the components that drive an opponent from each one marked with Character_ClearControl,
 * then takes the mark off, so one request is handled once.
 */
#include "opponents/EnemyClearAiSystem.h"

#include "engine/nav/NavAgent.h"
#include "opponents/OpponentComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void EnemyClearAiSystem::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, Enemy, Character_ClearControl>().End();
}

void EnemyClearAiSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    // Spawning adds just one of these two behaviours; removing both saves looking up which.
    world->Del<EnemyAiDefault>(e);
    world->Del<Enemy_AiBridge>(e);
    world->Del<Character_GroundCheck>(e);
    world->Del<NavAgentSync>(e);
    if (CharacterView* view = world->Get<Character>(e).view) {
      if (view->navAgent) view->navAgent->SetEnabled(false);
      view->ResetAnimatorPrms();
    }
    world->Del<Character_ClearControl>(e);
  }
}

}  // namespace Client::Systems
