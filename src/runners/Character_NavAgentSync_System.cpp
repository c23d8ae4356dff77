#include "runners/Character_NavAgentSync_System.h"

#include "engine/nav/NavAgent.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void Character_NavAgentSync_System::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, NavAgentSync>().End();
}

void Character_NavAgentSync_System::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    CharacterView* view = world->Get<Character>(e).view;
    if (view && view->navAgent) view->SetPositionOfNavAgent(view->navAgent->nextPosition());
  }
}

}  // namespace Client::Systems
