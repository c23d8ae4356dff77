#include "opponents/Enemy_AiBridge_System.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/LevelSettings.h"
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

void MoveTo(CharacterView& view, const glm::vec3& destination) {
  if (view.navAgent) view.navAgent->SetDestination(destination);
}

// Where the agent is sent to walk up a bridge: the point just past its top, at the height of
// the stage it leads to. The bridge's own point lies at the height of its foot, one whole
// stair below the next floor, and a destination that far below the navmesh is refused.
glm::vec3 BridgeGoal(const View::StageBlockBridge& bridge) {
  const float rise = static_cast<float>(bridge.length) * CharacterView::boxSizeY;
  return bridge.GetDestinationForAi() + bridge.transform()->up() * rise;
}

bool HasArrived(const CharacterView& view) {
  return !view.navAgent || view.navAgent->remainingDistance() < Enemy_AiBridge_System::kArrivedDistance;
}

// Done with a block spot: arrived, or come to a standstill just short of it where other
// runners crowd the spot (the agent would otherwise wait there for good).
bool IsDoneWithSpot(const CharacterView& view) {
  if (HasArrived(view)) return true;
  const engine::NavAgent* agent = view.navAgent;
  return !agent->pathPending() && agent->remainingDistance() < Enemy_AiBridge_System::kStandstillDistance &&
         glm::length(agent->velocity()) < Enemy_AiBridge_System::kStandstillSpeed;
}

}  // namespace

void Enemy_AiBridge_System::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, Enemy, Enemy_AiBridge>().End();
}

void Enemy_AiBridge_System::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    Character& character = world->Get<Character>(e);
    Enemy_AiBridge& ai = world->Get<Enemy_AiBridge>(e);
    if (!character.view) continue;
    Enemy& enemy = world->Get<Enemy>(e);
    if (enemy.aiState != EnemyAiState::Die && world->Has<DieFlag>(e)) {
      Sink(character, enemy, ai);
      continue;
    }
    switch (ai.state) {
      case State::Init:
        ai.SetState(State::UpdateStage);
        break;
      case State::UpdateStage:
        UpdateStage(character, ai);
        break;
      case State::CollectBlocks:
        CollectBlocks(character, ai);
        break;
      case State::GoToBridge:
        GoToBridge(e, character, ai);
        break;
      case State::None:
        break;
    }
  }
}

// Waits until the runner stands on a stage it has not worked on yet.
void Enemy_AiBridge_System::UpdateStage(Character& character, Enemy_AiBridge& ai) {
  StageView* stage = character.stage;
  if (!stage || stage == ai.stageView.get()) return;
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

void Enemy_AiBridge_System::CollectBlocks(const Character& character, Enemy_AiBridge& ai) {
  CharacterView& view = *character.view;
  if (ai.subState == 0) {
    const engine::Transform* block =
        StagesService::GetBlockTransform(ai.stageView, view.transform()->position(), EnemyFindBlockType::Random);
    if (!block) return;  // no block on the stage now: look again next frame
    if (view.navAgent) view.navAgent->isStopped = false;
    MoveTo(view, block->position());
    SetRun(view, true);
    ai.subState = 1;
  } else if (ai.subState == 1) {
    if (character.boxCount >= ai.blocksCountForGoToBridge) {
      ai.SetState(State::GoToBridge);
    } else if (IsDoneWithSpot(view)) {
      ai.subState = 0;  // a block taken by someone else on the way is noticed only here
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
    MoveTo(view, BridgeGoal(*ai.bridgeView));
    SetRun(view, true);
    ai.subState = 1;
  } else if (ai.subState == 1) {
    if (const Character_OnBlockBridge* onBridge = world->TryGet<Character_OnBlockBridge>(e)) {
      if (onBridge->isLastBlock) {
        ai.subState = 2;
      } else if (character.boxCount == 0) {
        ai.SetState(State::CollectBlocks);  // the blocks ran out on the stair
      }
    } else if (character.boxCount == 0) {
      ai.SetState(State::CollectBlocks);
    }
  } else if (ai.subState == 2) {
    if (HasArrived(view)) ai.SetState(State::UpdateStage);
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
