#include "engine/nav/Navigation.h"

#include <algorithm>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

constexpr int kInitialCapacity = 64;
constexpr float kMinCrowdRadius = 1.0f;
constexpr int kMaxStraightPath = 256;
// Beyond this, an object moved by game code is re-placed rather than slid along the surface.
constexpr float kSlideLimit = 2.0f;
// Within this of the end of its path an agent walks straight in (see PushParameters).
constexpr float kFinalApproach = 1.0f;
constexpr unsigned char kSteering =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

glm::vec3 Vec(const float* v) { return {v[0], v[1], v[2]}; }

bool Pending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void ConfigureCrowd(dtCrowd& crowd) {
  // Medium-quality adaptive sampling: cheap enough for a hundred agents.
  dtObstacleAvoidanceParams avoid = *crowd.getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 2;
  crowd.setObstacleAvoidanceParams(0, &avoid);
  dtQueryFilter* filter = crowd.getEditableFilter(0);
  filter->setIncludeFlags(NavMesh::Walk);
  filter->setExcludeFlags(NavMesh::Disabled);
}

}  // namespace

Navigation& Navigation::Get() {
  // Never destroyed: agents may unregister while static objects are torn down at exit.
  static Navigation* instance = new Navigation();
  return *instance;
}

Navigation::Navigation() {
  Loop::AddHook(LoopPhase::AfterUpdate, [] { Get().Update(Time::deltaTime); });
}

void Navigation::SetMesh(std::shared_ptr<NavMesh> mesh) {
  for (NavAgent* a : agents_) Detach(a);
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  capacity_ = 0;
  mesh_ = std::move(mesh);
  if (!mesh_) return;
  float radius = kMinCrowdRadius;
  for (NavAgent* a : agents_) radius = std::max(radius, a->radius);
  RebuildCrowd(std::max<int>(kInitialCapacity, static_cast<int>(agents_.size()) * 2), radius);
  for (NavAgent* a : agents_) Attach(a, a->transform()->position());
}

void Navigation::RebuildCrowd(int capacity, float maxRadius) {
  struct Saved {
    NavAgent* agent;
    glm::vec3 position;
  };
  std::vector<Saved> saved;
  for (NavAgent* a : agents_)
    if (a->rt_.crowdIndex >= 0) saved.push_back({a, Vec(crowd_->getAgent(a->rt_.crowdIndex)->npos)});
  for (const Saved& s : saved) s.agent->rt_.crowdIndex = -1;
  dtFreeCrowd(crowd_);
  crowd_ = dtAllocCrowd();
  if (!crowd_ || !crowd_->init(capacity, maxRadius, mesh_->detourMesh())) {
    Log::Error("Nav| could not create a crowd of {} agents", capacity);
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    capacity_ = 0;
    return;
  }
  ConfigureCrowd(*crowd_);
  capacity_ = capacity;
  maxRadius_ = maxRadius;
  for (const Saved& s : saved) {
    const bool hadTarget = s.agent->rt_.hasDestination;
    const glm::vec3 target = s.agent->rt_.destination;
    if (Attach(s.agent, s.position) && hadTarget) RequestTarget(s.agent, target);
  }
}

void Navigation::Register(NavAgent* agent) {
  if (agent->rt_.registered) return;
  agent->rt_.registered = true;
  agents_.push_back(agent);
  ++version_;
  Attach(agent, agent->transform()->position());
}

void Navigation::Unregister(NavAgent* agent) {
  if (!agent->rt_.registered) return;
  Detach(agent);
  agent->rt_.registered = false;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
  ++version_;
}

bool Navigation::Attach(NavAgent* agent, const glm::vec3& near) {
  if (!mesh_) return false;
  if (agent->radius > maxRadius_ || !crowd_) RebuildCrowd(std::max(capacity_, kInitialCapacity), std::max(maxRadius_, agent->radius));
  if (!crowd_) return false;
  glm::vec3 point;
  if (!mesh_->NearestPolygon(near, kAgentSearch, &point)) return false;
  dtCrowdAgentParams params{};
  params.radius = agent->radius;
  params.height = agent->height;
  params.maxAcceleration = agent->acceleration;
  params.maxSpeed = agent->speed;
  params.collisionQueryRange = agent->radius * 12;
  params.pathOptimizationRange = agent->radius * 30;
  params.separationWeight = 2;
  params.updateFlags = kSteering;
  params.userData = agent;
  int index = crowd_->addAgent(&point.x, &params);
  if (index < 0) {
    RebuildCrowd(capacity_ * 2, maxRadius_);
    if (!crowd_) return false;
    index = crowd_->addAgent(&point.x, &params);
  }
  if (index < 0) return false;
  if (crowd_->getAgent(index)->state == DT_CROWDAGENT_STATE_INVALID) {
    crowd_->removeAgent(index);
    return false;
  }
  agent->rt_.crowdIndex = index;
  agent->rt_.hasDestination = false;
  agent->rt_.remainingValid = false;
  const glm::vec3 placed = Vec(crowd_->getAgent(index)->npos);
  if (agent->updatePosition) {
    agent->transform()->SetPosition(placed);
    agent->rt_.writtenPosition = placed;
    agent->rt_.wroteTransform = true;
  }
  return true;
}

void Navigation::Detach(NavAgent* agent) {
  if (agent->rt_.crowdIndex >= 0 && crowd_) crowd_->removeAgent(agent->rt_.crowdIndex);
  agent->rt_.crowdIndex = -1;
  agent->rt_.hasDestination = false;
  agent->rt_.wroteTransform = false;
  agent->rt_.remainingValid = false;
}

bool Navigation::Warp(NavAgent* agent, const glm::vec3& position) {
  if (!agent->rt_.registered || !mesh_) return false;
  glm::vec3 point;
  const dtPolyRef ref = mesh_->NearestPolygon(position, kAgentSearch, &point);
  if (!ref) return false;
  if (agent->rt_.crowdIndex < 0) return Attach(agent, point);
  const int index = agent->rt_.crowdIndex;
  crowd_->resetMoveTarget(index);
  dtCrowdAgent* ag = crowd_->getEditableAgent(index);
  dtVcopy(ag->npos, &point.x);
  ag->corridor.reset(ref, &point.x);
  ag->boundary.reset();
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->disp, 0, 0, 0);
  ag->ncorners = 0;
  ag->nneis = 0;
  ag->topologyOptTime = 0;
  ag->partial = false;
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  agent->rt_.hasDestination = false;
  agent->rt_.remainingValid = false;
  if (agent->updatePosition) {
    agent->transform()->SetPosition(point);
    agent->rt_.writtenPosition = point;
    agent->rt_.wroteTransform = true;
  }
  return true;
}

bool Navigation::RequestTarget(NavAgent* agent, const glm::vec3& target) {
  if (agent->rt_.crowdIndex < 0 || !crowd_) return false;
  glm::vec3 point;
  const dtPolyRef ref = mesh_->NearestPolygon(target, kDestinationSearch, &point);
  if (!ref || !crowd_->requestMoveTarget(agent->rt_.crowdIndex, ref, &point.x)) return false;
  agent->rt_.destination = point;
  agent->rt_.hasDestination = true;
  agent->rt_.remainingValid = false;
  return true;
}

void Navigation::ResetTarget(NavAgent* agent) {
  if (agent->rt_.crowdIndex >= 0 && crowd_) crowd_->resetMoveTarget(agent->rt_.crowdIndex);
  agent->rt_.hasDestination = false;
  agent->rt_.remainingValid = false;
}

float Navigation::RemainingDistance(const NavAgent* agent) const {
  if (agent->rt_.crowdIndex < 0 || !crowd_) return 0;
  const dtCrowdAgent* ag = crowd_->getAgent(agent->rt_.crowdIndex);
  if (Pending(ag->targetState)) return glm::distance(Vec(ag->npos), Vec(ag->targetPos));
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
  const dtPathCorridor& corridor = ag->corridor;
  float straight[kMaxStraightPath * 3];
  int count = 0;
  const dtStatus status = mesh_->detourQuery()->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(),
                                                                 corridor.getPathCount(), straight, nullptr, nullptr,
                                                                 &count, kMaxStraightPath);
  if (dtStatusFailed(status) || count == 0) return glm::distance(Vec(ag->npos), Vec(corridor.getTarget()));
  float sum = glm::distance(Vec(ag->npos), Vec(straight));
  for (int i = 1; i < count; ++i) sum += glm::distance(Vec(&straight[(i - 1) * 3]), Vec(&straight[i * 3]));
  return sum;
}

bool Navigation::RemainingBeyond(const NavAgent* agent, float limit) const {
  constexpr int kFewCorners = 4;
  const dtCrowdAgent* ag = agent->rt_.crowdIndex >= 0 && crowd_ ? crowd_->getAgent(agent->rt_.crowdIndex) : nullptr;
  if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return RemainingDistance(agent) > limit;
  const dtPathCorridor& corridor = ag->corridor;
  // The path runs from the agent to the end point the straight-path search clamps the target
  // to: it is no shorter than the straight line between them. Well beyond the limit (a margin
  // far above float error) that settles it without walking the path.
  float end[3];
  if (dtStatusSucceed(mesh_->detourQuery()->closestPointOnPolyBoundary(corridor.getLastPoly(), corridor.getTarget(), end)) &&
      glm::distance(Vec(ag->npos), Vec(end)) > limit * 1.0001f + 1e-3f)
    return true;
  float straight[kFewCorners * 3];
  int count = 0;
  // A shorter buffer gives the same first corners: the search stops when it is full.
  const dtStatus status = mesh_->detourQuery()->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(),
                                                                 corridor.getPathCount(), straight, nullptr, nullptr,
                                                                 &count, kFewCorners);
  if (dtStatusFailed(status) || count == 0) return RemainingDistance(agent) > limit;
  // Summed in the order RemainingDistance sums them: the same partial sums, bit for bit.
  float sum = glm::distance(Vec(ag->npos), Vec(straight));
  for (int i = 1; i < count; ++i) sum += glm::distance(Vec(&straight[(i - 1) * 3]), Vec(&straight[i * 3]));
  if (sum > limit) return true;
  if (!dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) return false;  // that was the whole path
  return RemainingDistance(agent) > limit;
}

void Navigation::PushParameters(NavAgent* agent) const {
  const dtCrowdAgent* ag = crowd_->getAgent(agent->rt_.crowdIndex);
  dtCrowdAgentParams params = ag->params;
  const float accel = std::max(0.0f, agent->acceleration);
  float topSpeed = agent->isStopped ? 0.0f : std::max(0.0f, agent->speed);
  const bool following = ag->targetState == DT_CROWDAGENT_TARGET_VALID;
  // The distance left along the path costs a straight-path query: worked out only when the
  // braking or the avoidance below needs it.
  if (following && agent->stoppingDistance > 0) {
    // Brake so as to come to rest stoppingDistance short of the end: v² = 2 a d.
    const float left = std::max(0.0f, agent->remainingDistance() - agent->stoppingDistance);
    topSpeed = std::min(topSpeed, std::sqrt(2 * accel * left));
  }
  params.maxSpeed = topSpeed;
  params.maxAcceleration = accel;
  params.radius = std::max(0.0f, agent->radius);
  params.height = std::max(0.01f, agent->height);
  // Neighbours are those within the query range: none for an agent that ignores the others.
  params.collisionQueryRange = agent->avoidOthers ? params.radius * 12 : 0.0f;
  params.pathOptimizationRange = params.radius * 30;
  // Velocity sampling steers around other agents, but it also shies away from the mesh's
  // border, so that an agent would dither short of a destination on the edge. The corridor
  // keeps agents on the mesh anyway: sample only with others near and not on the last metre.
  const bool avoid = ag->nneis > 0 && (!following || RemainingBeyond(agent, kFinalApproach));
  params.updateFlags = kSteering | (avoid ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
  crowd_->updateAgentParameters(agent->rt_.crowdIndex, &params);
}

// With updatePosition on, game code that moves the object moves the agent too.
void Navigation::FollowMovedObject(NavAgent* agent) {
  if (!agent->updatePosition || !agent->rt_.wroteTransform) return;
  const glm::vec3 now = agent->transform()->position();
  if (glm::distance(now, agent->rt_.writtenPosition) <= 1e-4f) return;
  dtCrowdAgent* ag = crowd_->getEditableAgent(agent->rt_.crowdIndex);
  if (glm::distance(now, Vec(ag->npos)) > kSlideLimit) {
    const bool hadTarget = agent->rt_.hasDestination;
    const glm::vec3 target = agent->rt_.destination;
    if (Warp(agent, now) && hadTarget) RequestTarget(agent, target);
    return;
  }
  if (ag->corridor.movePosition(&now.x, mesh_->detourQuery(), &mesh_->filter())) dtVcopy(ag->npos, ag->corridor.getPos());
}

void Navigation::ApplyToObject(NavAgent* agent, float dt) {
  const dtCrowdAgent* ag = crowd_->getAgent(agent->rt_.crowdIndex);
  Transform* t = agent->transform();
  const glm::vec3 flat(ag->vel[0], 0, ag->vel[2]);
  const bool turn = agent->updateRotation && glm::length(flat) > 0.1f;
  const glm::quat facing = turn ? RotateTowards(t->rotation(), LookRotation(flat), agent->angularSpeed * dt) : glm::quat();
  if (agent->updatePosition) {
    const glm::vec3 p = Vec(ag->npos);
    if (turn)
      t->SetPositionAndRotation(p, facing);  // one move of the object and what it carries
    else
      t->SetPosition(p);
    agent->rt_.writtenPosition = p;
    agent->rt_.wroteTransform = true;
  } else if (turn) {
    t->SetRotation(facing);
  }
}

void Navigation::Update(float dt) {
  for (NavAgent* a : agents_) a->rt_.remainingValid = false;
  if (!crowd_ || !(dt > 0)) return;
  for (NavAgent* a : agents_)
    if (a->rt_.crowdIndex >= 0) {
      FollowMovedObject(a);
      PushParameters(a);
    }
  crowd_->update(dt, nullptr);
  for (NavAgent* a : agents_) a->rt_.remainingValid = false;
  // Moving objects may run game callbacks that enable or disable agents: walk a copy.
  const std::vector<NavAgent*> agents = agents_;
  const long long version = version_;
  for (NavAgent* a : agents) {
    const bool stillHere = version == version_ || std::find(agents_.begin(), agents_.end(), a) != agents_.end();
    if (stillHere && a->rt_.crowdIndex >= 0) ApplyToObject(a, dt);
  }
}

const dtCrowdAgent* Navigation::CrowdAgent(const NavAgent* agent) const {
  return agent->rt_.crowdIndex >= 0 && crowd_ ? crowd_->getAgent(agent->rt_.crowdIndex) : nullptr;
}

bool Navigation::IsWalking(const NavAgent* agent) const {
  return agent->rt_.crowdIndex >= 0 && crowd_ &&
         crowd_->getAgent(agent->rt_.crowdIndex)->state == DT_CROWDAGENT_STATE_WALKING;
}

}  // namespace engine
