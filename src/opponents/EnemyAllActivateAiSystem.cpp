#include "opponents/EnemyAllActivateAiSystem.h"

#include "opponents/OpponentComponents.h"

namespace Client::Systems {

void EnemyAllActivateAiSystem::Inject(const engine::ecs::Injector&) {
  _commands = &world->Filter<EnemyAllActivateAiCmd>().End();
  _enemies = &world->Filter<Enemy>().End();
}

void EnemyAllActivateAiSystem::Run() {
  if (_commands->Empty()) return;
  // Directly, not through newAiState: there is no transition to run out of None.
  for (const engine::ecs::Entity e : *_enemies) world->Get<Enemy>(e).aiState = EnemyAiState::Init;
  world->Del<EnemyAllActivateAiCmd>(_commands->First());
}

}  // namespace Client::Systems
