#include "opponents/Enemy_AiBridge_System.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/GameObject.h"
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

bool HasArrived(const CharacterView& view) {
  return !view.navAgent || view.navAgent->remainingDistance() < Enemy_AiBridge_System::kArrivedDistance;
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
    if (view.navAgent) view.navAgent->isStopped = true;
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
    } else if (HasArrived(view)) {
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
    MoveTo(view, ai.bridgeView->GetDestinationForAi());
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
