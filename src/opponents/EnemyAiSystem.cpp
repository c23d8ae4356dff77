#include "opponents/EnemyAiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/GameObject.h"
#include "frame/SceneData.h"
#include "opponents/CharacterEye.h"
#include "opponents/EnemySink.h"
#include "opponents/EnemyView.h"
#include "opponents/OpponentComponents.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageTransitionPoint.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"

namespace Client::Systems {

using State = EnemyAiState;

namespace {

void SetRun(CharacterView& view, bool run) {
  if (view.animator) view.animator->SetBool("run", run);
}

void SetAgentEnabled(CharacterView& view, bool enabled) {
  if (view.navAgent) view.navAgent->SetEnabled(enabled);
}

void SetMoveType(CharacterView& view, CharacterAnimatorMove::MoveType type) {
  if (view.animatorMove) view.animatorMove->moveType = type;
}

float DistanceTo(const glm::vec3& from, const engine::Transform* to) { return glm::distance(from, to->position()); }

}  // namespace

void EnemyAiSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _stagesService = in.Get<StagesService>();
  _enemies = &world->Filter<Enemy, Character, CharacterEye>().Inc<EnemyAiDefault>().End();
}

void EnemyAiSystem::Run() {
  const float dt = engine::Time::deltaTime;
  const float sum = updateTime + dt;
  updateTime = std::fmod(sum, kNavigationPeriod);
  const bool isNavigationFrame = sum >= kNavigationPeriod;
  if (!_stagesService) return;  // a level world always has one; without it no stage is known

  for (const engine::ecs::Entity e : *_enemies) {
    Enemy& enemy = world->Get<Enemy>(e);
    Character& character = world->Get<Character>(e);
    CharacterView* view = character.view;
    if (!view || !enemy.view) continue;
    const glm::vec3 pos = enemy.view->transform()->position();
    const glm::vec3 pick = view->pickUpTransform ? view->pickUpTransform->position() : pos;
    Turn turn{e, enemy, character, world->Get<CharacterEye>(e), *view, pos, pick, isNavigationFrame, dt};
    RunTurn(turn);
  }
}

void EnemyAiSystem::RunTurn(Turn& t) {
  Enemy& enemy = t.enemy;
  if (enemy.aiState != State::Die && world->Has<DieFlag>(t.entity)) enemy.newAiState = State::Die;
  if (enemy.newAiState != State::None) ApplyTransition(t);
  enemy.stateTime += t.dt;
  enemy.chaseCooldown = std::max(0.0f, enemy.chaseCooldown - t.dt);
  Chase(t);
  if (enemy.isMoveState && enemy.destinationPoint) enemy.destinationDistance = DistanceTo(t.pick, enemy.destinationPoint);
  StateLogic(t);
  WatchProgress(t);
  if (enemy.needUpdateStage) RefreshStage(enemy);
  Navigate(t);
  SwitchType(t);
  Look(t);
}

// ---- transitions ------------------------------------------------------------------------

void EnemyAiSystem::ApplyTransition(Turn& t) {
  Enemy& enemy = t.enemy;
  const State next = enemy.newAiState;
  // FindBox only decides: it keeps the current motion and the run animation as they are.
  if (next != State::FindBox) {
    enemy.isMoveState = next == State::MoveToBox || next == State::MoveToCharacter;
    SetRun(t.view, enemy.isMoveState);
  }
  if (enemy.aiState == State::MoveToNextStage || enemy.aiState == State::MoveToTransitionPoint) LeaveLedge(t);
  EnterState(t);
  enemy.aiState = next;
  enemy.newAiState = State::None;
  enemy.stateTime = 0;
  enemy.stillTime = 0;
  enemy.stillAnchor = t.pos;
}

// Back from a climb (or its approach): the agent takes over the body again, on the floor the
// body stands on. Enabled, the agent lands on the navmesh nearest to the body, which for a
// body high on its stack can be the floor above a climb called off; the ground under the body
// is where it really is.
void EnemyAiSystem::LeaveLedge(Turn& t) {
  Enemy& enemy = t.enemy;
  SetAgentEnabled(t.view, true);
  SetMoveType(t.view, CharacterAnimatorMove::MoveType::None);
  enemy.isLookState = false;
  engine::NavAgent* agent = t.view.navAgent;
  if (!agent) return;
  if (agent->Warp(t.pick)) return;
  const StageTransitionPoint* point = enemy.transitionPoint;
  if (!agent->isOnNavMesh() && point && point->startPoint) agent->Warp(point->startPoint->position());
}

void EnemyAiSystem::EnterState(Turn& t) {
  Enemy& enemy = t.enemy;
  switch (enemy.newAiState) {
    case State::Die:
      enemy.isLookState = false;
      enemy.isMoveState = false;
      EnemySink::Start(t.view);
      break;
    case State::MoveToNextStage:
      // The agent cannot walk up a ledge: the run animation carries the body over it while it
      // turns toward the ledge's end point.
      SetAgentEnabled(t.view, false);
      SetMoveType(t.view, CharacterAnimatorMove::MoveType::Transform);
      SetRun(t.view, true);
      enemy.isLookState = true;
      enemy.lookPoint = enemy.transitionPoint ? enemy.transitionPoint->endPoint : nullptr;
      enemy.isMoveState = false;
      break;
    case State::MoveToTransitionPoint:
      enemy.isMoveState = true;
      enemy.transitionPoint = ChooseTransitionPoint(t);
      enemy.destinationPoint = enemy.transitionPoint ? enemy.transitionPoint->startPoint : nullptr;
      SetRun(t.view, true);
      break;
    default:
      break;
  }
}

// ---- chasing ----------------------------------------------------------------------------

Character* EnemyAiSystem::CharacterOf(const CharacterView* view, Enemy** enemy) {
  if (!view || view->ecsWorld != world) return nullptr;
  const engine::ecs::Entity e = view->GetEntity();
  if (e == engine::ecs::kNoEntity) return nullptr;
  if (enemy) *enemy = world->TryGet<Enemy>(e);
  return world->TryGet<Character>(e);
}

// An aggressive opponent goes after a runner in sight that carries more blocks than itself,
// so that bumping into it knocks blocks off; it leaves other aggressive opponents alone.
// Before the race starts (None) nobody moves, so nobody chases either.
void EnemyAiSystem::Chase(Turn& t) {
  Enemy& enemy = t.enemy;
  if (enemy.aiState == State::None || enemy.aiState == State::Die || enemy.aiState == State::MoveToCharacter) return;
  if (enemy.enemyType != EnemyType::Aggresive || !t.eye.hasTarget || !t.eye.target) return;
  Enemy* otherEnemy = nullptr;
  const Character* other = CharacterOf(t.eye.target, &otherEnemy);
  if (!other) return;
  if (otherEnemy && otherEnemy->enemyType == EnemyType::Aggresive) return;
  // A chase that cannot succeed is not begun: right after one that got nowhere, or after a
  // runner standing higher than this one can walk.
  if (enemy.chaseCooldown > 0 || !CanReach(t, *other)) return;
  if (other->boxCount > t.character.boxCount) {
    enemy.newAiState = State::MoveToCharacter;
    enemy.destinationPoint = t.eye.target->transform();
  }
}

// ---- the rules of each state ----------------------------------------------------------

void EnemyAiSystem::StateLogic(Turn& t) {
  Enemy& enemy = t.enemy;
  switch (enemy.aiState) {
    case State::FindBox:
      FindBox(t);
      break;
    case State::MoveToBox: {
      // Someone picked the block up (or it is gone): choose again.
      if (!enemy.targetBox || enemy.targetBox->gameObject()->CompareTag(kTagFound)) {
        enemy.newAiState = State::FindBox;
        break;
      }
      // Out of reach (the path ends short of it) or not reached in good time: another block.
      const engine::NavAgent* agent = t.view.navAgent;
      const glm::vec3 at = agent ? agent->nextPosition() : t.pos;
      const glm::vec3 box = enemy.targetBox->position();
      // A path that has ended (cheap tests first: the remaining distance walks the path) far
      // from the block, or at a block that stays where it is, gets no further.
      // (Its destination is set on the next navigation frame: before that there is no path.)
      const bool pathEnded = agent && enemy.stateTime > 2 * kNavigationPeriod && glm::length(agent->velocity()) < 0.1f &&
                             !agent->pathPending() && agent->remainingDistance() < 0.1f;
      const bool farFromBox = glm::distance(glm::vec2(at.x, at.z), glm::vec2(box.x, box.z)) > kGoalReach;
      const bool endedShort = pathEnded && (farFromBox || enemy.stillTime > kAtBoxSeconds);
      const float speed = agent ? std::max(agent->speed, 1.0f) : 1.0f;
      if (endedShort || enemy.stateTime > kBoxSeconds + 2 * glm::distance(t.pick, box) / speed) GiveUp(t);
      break;
    }
    case State::MoveToCharacter: {
      const Character* target = t.eye.hasTarget ? CharacterOf(t.eye.target) : nullptr;
      if (!target || target->boxCount <= t.character.boxCount) {
        enemy.newAiState = State::FindBox;
      } else if (!CanReach(t, *target)) {
        enemy.chaseCooldown = kChaseCooldownSeconds;  // it went up where this one cannot follow
        enemy.newAiState = State::FindBox;
      }
      break;
    }
    case State::MoveToNextStage: {
      const StageTransitionPoint* point = enemy.transitionPoint;
      if (!point || !point->endPoint || enemy.stateTime > kClimbSeconds) {
        enemy.newAiState = State::FindBox;
      } else if (DistanceTo(t.pick, point->endPoint) <= point->stopDistance) {
        enemy.needUpdateStage = true;
        enemy.currentStageId += 1;
        enemy.newAiState = State::FindBox;
      } else if (!enemy.nextStage || !enemy.nextStage->IsCanClimb(t.pos.y)) {
        enemy.newAiState = State::FindBox;  // it lost height on the way
      }
      break;
    }
    case State::Init:
      enemy.newAiState = State::FindBox;
      enemy.needUpdateStage = true;
      break;
    case State::MoveToTransitionPoint: {
      const StageTransitionPoint* point = enemy.transitionPoint;
      if (point && enemy.destinationPoint && enemy.destinationDistance <= point->startDistance) {
        engine::Log::Info("tran point |d:{}n{}d2 {}", enemy.destinationDistance,
                          enemy.destinationPoint->gameObject()->name, DistanceTo(t.pick, enemy.destinationPoint));
        enemy.newAiState = State::MoveToNextStage;
      }
      // Too low for the ledge after all (blocks knocked off): collect again instead of climbing.
      if (!enemy.nextStage || !enemy.nextStage->IsCanClimb(t.pos.y)) enemy.newAiState = State::FindBox;
      break;
    }
    default:  // None, Idle, Die
      break;
  }
}

// Collect on this stage until high enough for the next one, then head for its nearest ledge.
// A stage without a ledge (a level authored for bridges) leaves the opponent collecting.
void EnemyAiSystem::FindBox(Turn& t) {
  Enemy& enemy = t.enemy;
  FollowGround(t);
  const bool canClimb = !_stagesService->IsStageLast(enemy.currentStageId) && enemy.nextStage &&
                        enemy.nextStage->IsCanClimb(t.pos.y) && ChooseTransitionPoint(t);
  if (canClimb) {
    enemy.newAiState = State::MoveToTransitionPoint;
    return;
  }
  const EnemyFindBlockType findType = _sceneData ? _sceneData->enemyFindBlockType : EnemyFindBlockType::Melee;
  engine::Transform* block =
      GetBlockExcept(enemy.currentStage ? enemy.currentStage->blocksParent : nullptr, t.pos, findType, enemy.skippedBoxes,
                     &_blockGrid);
  if (!block) return;  // nothing to fetch now: look again next frame
  enemy.targetBox = block;
  enemy.destinationPoint = block;
  enemy.newAiState = State::MoveToBox;
}

// The ground check knows which stage the body stands on. A climb called off up on the ledge
// (blocks knocked off there) leaves the opponent on the next stage, a fall leaves it on a
// lower one; it goes on from there rather than fetch blocks it cannot reach any more.
void EnemyAiSystem::FollowGround(Turn& t) {
  Enemy& enemy = t.enemy;
  const StageView* standing = t.character.stage;
  if (!standing || standing == enemy.currentStage.get()) return;
  const std::vector<StageView*>& stages = _stagesService->list;
  const auto it = std::find(stages.begin(), stages.end(), standing);
  if (it == stages.end()) return;
  enemy.currentStageId = static_cast<std::int32_t>(it - stages.begin());
  RefreshStage(enemy);
}

void EnemyAiSystem::RefreshStage(Enemy& enemy) const {
  enemy.needUpdateStage = false;
  enemy.skippedBoxes.Clear();
  enemy.skippedTransitionPoint = nullptr;
  const int id = enemy.currentStageId;
  enemy.currentStage = id >= 0 && id < _stagesService->GetStagesCount() ? _stagesService->list[id] : nullptr;
  enemy.nextStage = _stagesService->GetStageNext(id);
}

// ---- ways out of a stall ---------------------------------------------------------------

// While it should be getting somewhere (steering its agent, or climbing a ledge), a body
// that has stood still for kStillSeconds gives up.
void EnemyAiSystem::WatchProgress(Turn& t) {
  Enemy& enemy = t.enemy;
  const bool moving = enemy.isMoveState || enemy.aiState == State::MoveToNextStage;
  if (!moving || enemy.newAiState != State::None || glm::distance(t.pos, enemy.stillAnchor) >= kProgressDistance) {
    enemy.stillAnchor = t.pos;
    enemy.stillTime = 0;
    return;
  }
  enemy.stillTime += t.dt;
  if (enemy.stillTime > kStillSeconds) GiveUp(t);
}

void EnemyAiSystem::GiveUp(Turn& t) {
  Enemy& enemy = t.enemy;
  switch (enemy.aiState) {
    case State::MoveToBox:
      enemy.skippedBoxes.Add(enemy.targetBox);
      break;
    case State::MoveToCharacter:
      enemy.chaseCooldown = kChaseCooldownSeconds;
      break;
    case State::MoveToTransitionPoint:
    case State::MoveToNextStage:
      enemy.skippedTransitionPoint = enemy.transitionPoint;
      break;
    default:
      break;
  }
  enemy.stillTime = 0;
  enemy.stillAnchor = t.pos;
  if (enemy.aiState != State::Die) enemy.newAiState = State::FindBox;
}

// A runner is within walking reach while its ground is no higher above this one's feet than
// a stair step: the body cannot rise by walking.
bool EnemyAiSystem::CanReach(const Turn& t, const Character& target) const {
  return target.prevGroundPosition.y <= t.pos.y + kReachableRise;
}

// The ledge nearest to the body, or after one was given up the nearest other one.
StageTransitionPoint* EnemyAiSystem::ChooseTransitionPoint(const Turn& t) const {
  const StageView* stage = t.enemy.currentStage;
  if (!stage) return nullptr;
  const StageTransitionPoint* skipped = t.enemy.skippedTransitionPoint;
  StageTransitionPoint* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (StageTransitionPoint* point : stage->transitionPoints) {
    if (!point || !point->startPoint || (point == skipped && stage->transitionPoints.size() > 1)) continue;
    const float distance = glm::distance(point->startPoint->position(), t.pos);
    if (distance < bestDistance) {  // strictly nearer: the first of equals stays
      bestDistance = distance;
      best = point;
    }
  }
  return best;
}

// ---- movement ---------------------------------------------------------------------------

void EnemyAiSystem::Navigate(Turn& t) {
  Enemy& enemy = t.enemy;
  if (!enemy.isMoveState || !enemy.destinationPoint) {
    enemy.destinationDistance = 0;
    return;
  }
  if (t.isNavigationFrame) {
    engine::NavAgent* agent = t.view.navAgent;
    if (!agent || !agent->SetDestination(enemy.destinationPoint->position()))
      engine::Log::Error("NavAgent| false destination " + enemy.view->gameObject()->name);
  }
  enemy.destinationDistance = DistanceTo(t.pick, enemy.destinationPoint);
}

// Opponents that take part in the switching change temper every switchTypePeriod seconds
// of the race (the timer waits until the race starts) and then choose afresh what to do.
void EnemyAiSystem::SwitchType(Turn& t) {
  Enemy& enemy = t.enemy;
  if (!enemy.isSwitchTypeActive || enemy.aiState == State::None) return;
  enemy.switchTypePeriod += t.dt;
  if (!(enemy.switchTypePeriod > enemy.view->switchTypePeriod)) return;
  enemy.switchTypePeriod = 0;
  enemy.enemyType = static_cast<EnemyType>((static_cast<int>(enemy.enemyType) + 1) % EnemyTypeExtension::GetCount());
  if (enemy.aiState != State::Die) enemy.newAiState = State::FindBox;
}

void EnemyAiSystem::Look(Turn& t) {
  Enemy& enemy = t.enemy;
  if (!enemy.isLookState || !enemy.lookPoint) return;
  const glm::vec3 to = enemy.lookPoint->position();
  if (glm::distance(glm::vec2(to.x, to.z), glm::vec2(t.pos.x, t.pos.z)) < 1e-4f) return;  // no direction to face
  engine::Transform* body = t.view.transform();
  const glm::quat look = CharacterView::GetLookRotation(t.pos, to);
  body->SetRotation(engine::RotateTowards(body->rotation(), look, kLookDegreesPerSecond * t.dt));
}

// ---- block choice -----------------------------------------------------------------------

engine::Transform* EnemyAiSystem::GetBlock(const engine::Transform* parent, const glm::vec3& point,
                                           EnemyFindBlockType findBlockType, NearestBlockIndex* grid) {
  if (!parent || parent->childCount() == 0) return nullptr;
  switch (findBlockType) {
    case EnemyFindBlockType::Random:
      return parent->GetChild(engine::Random::Range(0, parent->childCount()));
    case EnemyFindBlockType::Melee: {
      if (grid) return grid->Nearest(parent, point);
      engine::Transform* nearest = nullptr;
      float nearestDistance = std::numeric_limits<float>::max();
      for (engine::Transform* child : parent->children()) {
        const float distance = glm::distance(child->position(), point);
        if (distance < nearestDistance) {  // strictly nearer: the earliest of equals stays
          nearestDistance = distance;
          nearest = child;
        }
      }
      return nearest;
    }
  }
  return nullptr;
}

engine::Transform* EnemyAiSystem::GetBlockExcept(const engine::Transform* parent, const glm::vec3& point,
                                                 EnemyFindBlockType findBlockType, const SkippedBlocks& skipped,
                                                 NearestBlockIndex* grid) {
  if (skipped.Empty() || !parent) return GetBlock(parent, point, findBlockType, grid);
  if (grid && findBlockType == EnemyFindBlockType::Melee) {
    const auto isSkipped = [&](const engine::Transform* child) { return skipped.Contains(child); };
    if (engine::Transform* block = grid->Nearest(parent, point, isSkipped)) return block;
  }
  int candidates = 0;
  for (const engine::Transform* child : parent->children())
    if (!skipped.Contains(child)) ++candidates;
  if (candidates == 0) return GetBlock(parent, point, findBlockType, grid);
  if (grid && findBlockType == EnemyFindBlockType::Melee) return nullptr;  // as the grid found
  switch (findBlockType) {
    case EnemyFindBlockType::Random: {
      int index = engine::Random::Range(0, candidates);  // the index-th child that is not skipped
      for (engine::Transform* child : parent->children())
        if (!skipped.Contains(child) && index-- == 0) return child;
      return nullptr;
    }
    case EnemyFindBlockType::Melee: {
      engine::Transform* nearest = nullptr;
      float nearestDistance = std::numeric_limits<float>::max();
      for (engine::Transform* child : parent->children()) {
        const float distance = glm::distance(child->position(), point);
        if (distance < nearestDistance && !skipped.Contains(child)) {
          nearestDistance = distance;
          nearest = child;
        }
      }
      return nearest;
    }
  }
  return nullptr;
}

bool EnemyAiSystem::IsBlockTaken(const engine::Transform* block, const engine::Transform* parent) {
  return !block || block->parent() != parent || !block->gameObject()->activeInHierarchy() ||
         block->gameObject()->CompareTag(kTagFound);
}

}  // namespace Client::Systems
