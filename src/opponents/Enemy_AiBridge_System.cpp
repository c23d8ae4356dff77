#include "opponents/Enemy_AiBridge_System.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/LevelSettings.h"
#include "frame/SceneData.h"
#include "opponents/EnemyAiSystem.h"
#include "opponents/EnemySink.h"
#include "opponents/OpponentComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"

namespace Client::Systems {

using State = Enemy_AiBridge::State;

namespace {

void SetRun(CharacterView& view, bool run) {
  if (view.animator) view.animator->SetBool("run", run);
}

void MoveTo(CharacterView& view, Enemy_AiBridge& ai, const glm::vec3& destination) {
  ai.destination = destination;
  if (view.navAgent) view.navAgent->SetDestination(destination);
}

float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// Where the agent is sent to walk up a bridge: a point past its top, at the height of the
// stage it leads to. The bridge's own point lies at the height of its foot, one whole stair
// below the next floor, and a destination that far below the navmesh is refused. Each climber
// draws its own point across and beyond the top, so that climbers arriving together do not
// wait for one and the same spot.
glm::vec3 BridgeGoal(const View::StageBlockBridge& bridge) {
  const float rise = static_cast<float>(bridge.length) * CharacterView::boxSizeY;
  const engine::Transform* t = bridge.transform();
  const float side = engine::Random::Range(-Enemy_AiBridge_System::kTopSpreadSide, Enemy_AiBridge_System::kTopSpreadSide);
  const float ahead = engine::Random::Range(0.0f, Enemy_AiBridge_System::kTopSpreadAhead);
  return bridge.GetDestinationForAi() + t->up() * rise + t->right() * side + t->forward() * ahead;
}

// The path has ended (or there is none) and nothing is being planned.
bool PathEnded(const engine::NavAgent& agent) {
  return !agent.pathPending() && agent.remainingDistance() < Enemy_AiBridge_System::kArrivedDistance;
}

// Arrived at the goal: the path has ended there. A path that ended short of the goal (the
// goal lies beyond the agent's reach) is not an arrival.
bool HasArrived(const CharacterView& view, const Enemy_AiBridge& ai) {
  const engine::NavAgent* agent = view.navAgent;
  if (!agent) return true;
  return PathEnded(*agent) && FlatDistance(agent->nextPosition(), ai.destination) < Enemy_AiBridge_System::kGoalReach;
}

bool EndedShort(const CharacterView& view, const Enemy_AiBridge& ai) {
  const engine::NavAgent* agent = view.navAgent;
  return agent && PathEnded(*agent) &&
         FlatDistance(agent->nextPosition(), ai.destination) >= Enemy_AiBridge_System::kGoalReach;
}

// Done with a block spot: arrived, or come to a standstill just short of it where other
// runners crowd the spot (the agent would otherwise wait there for good).
bool IsDoneWithSpot(const CharacterView& view, const Enemy_AiBridge& ai) {
  if (HasArrived(view, ai)) return true;
  const engine::NavAgent* agent = view.navAgent;
  return !agent->pathPending() && agent->remainingDistance() < Enemy_AiBridge_System::kStandstillDistance &&
         glm::length(agent->velocity()) < Enemy_AiBridge_System::kStandstillSpeed;
}

float SpotTimeLimit(const CharacterView& view, const glm::vec3& from, const glm::vec3& to) {
  const float speed = view.navAgent ? std::max(view.navAgent->speed, 1.0f) : 1.0f;
  return Enemy_AiBridge_System::kSpotSeconds + 2 * glm::distance(from, to) / speed;
}

}  // namespace

void Enemy_AiBridge_System::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _stagesService = in.Get<StagesService>();
  _filter = &world->Filter<Character, Enemy, Enemy_AiBridge>().End();
  _respawns = &world->Filter<BlockRespawnCmd>().End();
}

// Of the blocks waiting to come back on the climber's stage, the place of the one that
// returns first; null when none waits there.
const glm::vec3* Enemy_AiBridge_System::NextRespawnSpot(const Enemy_AiBridge& ai) const {
  if (!_stagesService || !ai.stageView) return nullptr;
  const std::vector<StageView*>& stages = _stagesService->list;
  const auto it = std::find(stages.begin(), stages.end(), ai.stageView.get());
  if (it == stages.end()) return nullptr;
  const int stageId = static_cast<int>(it - stages.begin());
  const BlockRespawnCmd* soonest = nullptr;
  for (const engine::ecs::Entity r : *_respawns) {
    const BlockRespawnCmd& cmd = world->Get<BlockRespawnCmd>(r);
    if (cmd.idStage == stageId && (!soonest || cmd.timer > soonest->timer)) soonest = &cmd;
  }
  return soonest ? &soonest->position : nullptr;
}

void Enemy_AiBridge_System::Run() {
  const float dt = engine::Time::deltaTime;
  for (const engine::ecs::Entity e : *_filter) {
    Character& character = world->Get<Character>(e);
    Enemy_AiBridge& ai = world->Get<Enemy_AiBridge>(e);
    if (!character.view) continue;
    Enemy& enemy = world->Get<Enemy>(e);
    if (enemy.aiState != EnemyAiState::Die && world->Has<DieFlag>(e)) {
      Sink(character, enemy, ai);
      continue;
    }
    ai.stateTime += dt;
    // A stair is as wide as two runners only without their elbow room: on it, climbers walk
    // through each other (bodies do not push) instead of meeting head-on and standing there.
    if (engine::NavAgent* agent = character.view->navAgent) agent->avoidOthers = !world->Has<Character_OnBlockBridge>(e);
    switch (ai.state) {
      case State::Init:
        ai.SetState(State::UpdateStage);
        break;
      case State::UpdateStage:
        UpdateStage(character, ai);
        break;
      case State::CollectBlocks:
        WatchProgress(character, ai, dt);
        CollectBlocks(e, character, ai);
        break;
      case State::GoToBridge:
        WatchProgress(character, ai, dt);
        GoToBridge(e, character, ai);
        break;
      case State::None:
        break;
    }
  }
}

void Enemy_AiBridge_System::WatchProgress(const Character& character, Enemy_AiBridge& ai, float dt) {
  const glm::vec3 position = character.view->transform()->position();
  if (ai.subState == 0 || glm::distance(position, ai.stillAnchor) >= kProgressDistance) {
    ai.stillAnchor = position;
    ai.stillTime = 0;
    return;
  }
  ai.stillTime += dt;
}

bool Enemy_AiBridge_System::IsAboveWorkStage(const Character& character, const Enemy_AiBridge& ai) const {
  const StageView* stage = character.stage;
  const StageView* work = ai.stageView;
  return stage && work && stage != work && stage->height > work->height;
}

// Waits until the runner stands on a stage it has not worked on yet. One that is still on
// its stage a moment after the climb (it fell back or missed the top) collects again for the
// same bridge.
void Enemy_AiBridge_System::UpdateStage(Character& character, Enemy_AiBridge& ai) {
  StageView* stage = character.stage;
  if (!stage) return;
  if (stage == ai.stageView.get()) {
    if (ai.bridgeView && ai.stateTime > kSameStageSeconds) ai.SetState(State::CollectBlocks);
    return;
  }
  CharacterView& view = *character.view;
  if (stage->IsLast()) {
    if (view.navAgent) {
      view.navAgent->isStopped = true;
      // Its work is done where the stair comes out: as a crowd agent standing there it would
      // block every runner still coming up that stair. Bodies pass through each other, so out
      // of the crowd it is in nobody's way.
      view.navAgent->SetEnabled(false);
    }
    SetRun(view, false);
    ai.SetState(State::None);
    return;
  }
  ai.stageView = stage;
  ai.skippedBlocks.Clear();
  if (stage->blockBridges.empty()) {
    // Nothing to climb from here; it waits until it stands on another stage.
    engine::Log::Error("EnemyBridge| stage '{}' has no bridge: {} stays there", stage->gameObject()->name,
                       view.gameObject()->name);
    ai.bridgeView = nullptr;
    return;
  }
  ai.bridgeView = stage->blockBridges[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(stage->blockBridges.size())))];
  ai.blocksCountForGoToBridge = engine::Random::Range(kMinBlocksForBridge, kMaxBlocksForBridge + 1);
  ai.SetState(State::CollectBlocks);
}

// The drawn count, but no more than the bridge's steps that are not this climber's own yet:
// back for the rest of a stair it fetches only what the rest costs.
int Enemy_AiBridge_System::BlocksWanted(engine::ecs::Entity e, const Enemy_AiBridge& ai) const {
  const View::StageBlockBridge* bridge = ai.bridgeView;
  const int bridgeEntity = bridge ? bridge->GetEntity() : -1;
  const StageBlockBridge* steps = bridgeEntity >= 0 ? world->TryGet<StageBlockBridge>(bridgeEntity) : nullptr;
  if (!steps) return ai.blocksCountForGoToBridge;
  const engine::ecs::PackedEntity me = world->Pack(e);
  int unpaid = 0;
  for (int i = 0; i < bridge->length; ++i)
    if (EcsComponentExtension::GetBlockOwner(*steps, i) != me) ++unpaid;
  return std::max(1, std::min(ai.blocksCountForGoToBridge, unpaid));
}

void Enemy_AiBridge_System::CollectBlocks(engine::ecs::Entity e, const Character& character, Enemy_AiBridge& ai) {
  CharacterView& view = *character.view;
  const glm::vec3 position = view.transform()->position();
  const engine::Transform* blocks = ai.stageView ? ai.stageView->blocksParent : nullptr;
  if (ai.subState == 0) {
    const EnemyFindBlockType findType = _sceneData ? _sceneData->enemyFindBlockType : EnemyFindBlockType::Random;
    engine::Transform* block = EnemyAiSystem::GetBlockExcept(blocks, position, findType, ai.skippedBlocks, &_blockGrid);
    if (!block) {
      // No block on the stage now (the others have them all): it waits where the next block
      // will come back, and looks again every frame.
      if (const glm::vec3* spot = NextRespawnSpot(ai)) {
        if (glm::distance(*spot, ai.destination) > kArrivedDistance) MoveTo(view, ai, *spot);
        SetRun(view, !HasArrived(view, ai));
      } else if (view.navAgent && view.navAgent->hasPath()) {
        view.navAgent->ResetPath();  // walking on toward a stair's top could lead under the next floor
      }
      return;
    }
    if (view.navAgent) view.navAgent->isStopped = false;
    ai.targetBlock = block;
    MoveTo(view, ai, block->position());
    SetRun(view, true);
    ai.SetSubState(1);
  } else if (ai.subState == 1) {
    if (character.boxCount >= BlocksWanted(e, ai)) {
      ai.SetState(State::GoToBridge);
    } else if (EnemyAiSystem::IsBlockTaken(ai.targetBlock, blocks)) {
      ai.SetSubState(0);  // picked up (by itself or someone else): the next spot
    } else if (IsDoneWithSpot(view, ai)) {
      // There, or as near as the others let it, and the block still lies there (it came back
      // under a runner standing on it, which the pick-up does not notice): another spot.
      if (ai.stillTime > kAtSpotSeconds) {
        ai.skippedBlocks.Add(ai.targetBlock);
        ai.SetSubState(0);
      }
    } else if (EndedShort(view, ai) || ai.stillTime > kStillSeconds ||
               ai.stateTime > SpotTimeLimit(view, position, ai.destination)) {
      ai.skippedBlocks.Add(ai.targetBlock);  // out of reach or crowded: another spot
      ai.SetSubState(0);
    }
  }
}

void Enemy_AiBridge_System::GoToBridge(engine::ecs::Entity e, const Character& character, Enemy_AiBridge& ai) {
  CharacterView& view = *character.view;
  if (ai.subState == 0) {
    if (!ai.bridgeView) {  // the bridge is gone: choose again on the next stage visit
      ai.stageView = nullptr;
      ai.SetState(State::UpdateStage);
      return;
    }
    if (view.navAgent) view.navAgent->isStopped = false;
    MoveTo(view, ai, BridgeGoal(*ai.bridgeView));
    SetRun(view, true);
    ai.SetSubState(1);
  } else if (ai.subState == 1) {
    if (IsAboveWorkStage(character, ai)) {
      ai.SetState(State::UpdateStage);  // up already, over steps it had paid for before
    } else if (const Character_OnBlockBridge* onBridge = world->TryGet<Character_OnBlockBridge>(e)) {
      if (onBridge->isLastBlock) {
        ai.SetSubState(2);
      } else if (character.boxCount == 0) {
        ai.SetState(State::CollectBlocks);  // the blocks ran out on the stair
      } else if (ai.stillTime > kStillSeconds) {
        // Held up on the stair (its body cannot go on where its agent would): down again to
        // collect, and up again later.
        ai.SetState(State::CollectBlocks);
      }
    } else if (character.boxCount == 0) {
      ai.SetState(State::CollectBlocks);
    } else if (ai.stillTime > kStillSeconds || EndedShort(view, ai)) {
      ai.SetSubState(0);  // held up on the way to the stair: plan again
    }
  } else if (ai.subState == 2) {
    if (IsAboveWorkStage(character, ai) || HasArrived(view, ai) || ai.stateTime > kTopSeconds)
      ai.SetState(State::UpdateStage);
  }
}

void Enemy_AiBridge_System::Sink(Character& character, Enemy& enemy, Enemy_AiBridge& ai) {
  enemy.aiState = EnemyAiState::Die;
  enemy.isMoveState = false;
  enemy.isLookState = false;
  EnemySink::Start(*character.view);
  ai.SetState(State::None);
}

}  // namespace Client::Systems
