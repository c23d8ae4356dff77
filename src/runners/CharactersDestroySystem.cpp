#include "runners/CharactersDestroySystem.h"

#include "runners/RunnerComponents.h"

namespace Client {
// The opponents' component (declared by the opponents); only its presence is tested here.
struct Enemy;
}  // namespace Client

namespace Client::Systems {

void CharactersDestroySystem::Inject(const engine::ecs::Injector&) {
  _commands = &world->Filter<CharactersDestroyCmd>().End();
  _runners = &world->Filter<Character>().End();
}

void CharactersDestroySystem::Run() {
  for (const engine::ecs::Entity command : *_commands) {
    for (const engine::ecs::Entity e : *_runners) {
      if (world->Has<Enemy>(e)) world->Get<Character>(e).isDestroy = true;
    }
    world->DelEntity(command);
  }
}

}  // namespace Client::Systems
