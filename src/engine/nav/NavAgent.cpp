/*
 * Forwards an agent's requests to the Navigation runtime and reads its state back from the crowd.
 * Enabling registers the agent; targets, warps and distances then go through Navigation, which is
 * a friend and so can fill in rt_. Position, velocity and path state are read live from the Detour
 * crowd agent, with fallbacks for when there is none.
 */
#include "engine/nav/NavAgent.h"

#include <DetourCrowd.h>

#include "engine/nav/Navigation.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

bool Pending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

NavAgent::~NavAgent() {
  // Only an agent still registered needs removing, so one destroyed while disabled leaves
  // Navigation alone.
  if (rt_.registered) Navigation::Get().Unregister(this);
}

void NavAgent::OnEnable() { Navigation::Get().Register(this); }

void NavAgent::OnDisable() { Navigation::Get().Unregister(this); }

bool NavAgent::SetDestination(const glm::vec3& target) {
  if (!rt_.registered || !isOnNavMesh()) return false;
  return Navigation::Get().RequestTarget(this, target);
}

void NavAgent::ResetPath() { Navigation::Get().ResetTarget(this); }

bool NavAgent::Warp(const glm::vec3& position) { return Navigation::Get().Warp(this, position); }

bool NavAgent::isOnNavMesh() const { return Navigation::Get().IsWalking(this); }

glm::vec3 NavAgent::destination() const { return rt_.hasDestination ? rt_.destination : nextPosition(); }

glm::vec3 NavAgent::nextPosition() const {
  if (const dtCrowdAgent* ag = Navigation::Get().CrowdAgent(this)) return {ag->npos[0], ag->npos[1], ag->npos[2]};
  return transform() ? transform()->position() : glm::vec3(0);
}

glm::vec3 NavAgent::velocity() const {
  if (const dtCrowdAgent* ag = Navigation::Get().CrowdAgent(this)) return {ag->vel[0], ag->vel[1], ag->vel[2]};
  return glm::vec3(0);
}

float NavAgent::remainingDistance() const {
  // The distance is worked out once and reused until remainingValid is cleared; rt_ is mutable so
  // that this const method can store it.
  if (!rt_.remainingValid) {
    rt_.remaining = Navigation::Get().RemainingDistance(this);
    rt_.remainingValid = true;
  }
  return rt_.remaining;
}

bool NavAgent::hasPath() const {
  const dtCrowdAgent* ag = Navigation::Get().CrowdAgent(this);
  // A replan still counts as having a path; a first request that is pending does not.
  return ag && (ag->targetState == DT_CROWDAGENT_TARGET_VALID || (ag->targetReplan && Pending(ag->targetState)));
}

bool NavAgent::pathPending() const {
  const dtCrowdAgent* ag = Navigation::Get().CrowdAgent(this);
  return ag && Pending(ag->targetState);
}

}  // namespace engine
