/*
 * Reads where each agent wants to go next and either moves the body there or, when that lies too
 * high above the feet, warps the agent back.
 */
#include "runners/Character_NavAgentSync_System.h"

#include <glm/glm.hpp>

#include "engine/nav/NavAgent.h"
#include "engine/scene/Transform.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void Character_NavAgentSync_System::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, NavAgentSync>().End();
}

void Character_NavAgentSync_System::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    CharacterView* view = world->Get<Character>(e).view;
    if (!view || !view->navAgent) continue;
    engine::NavAgent& agent = *view->navAgent;
    const glm::vec3 next = agent.nextPosition();
    const glm::vec3 feet = view->transform()->position();
    if (agent.isOnNavMesh() && next.y > feet.y + kMaxRiseAboveFeet) {
      // The ground check keeps the pick-up trigger at ground level, so its height serves for the
      // warp; without a trigger the feet's height does.
      const glm::vec3 ground = view->pickUpTransform ? view->pickUpTransform->position() : feet;
      agent.Warp(glm::vec3(feet.x, ground.y, feet.z));
      continue;
    }
    view->SetPositionOfNavAgent(next);
  }
}

}  // namespace Client::Systems
