#include "runners/Character_OnBlockBridge_System.h"

#include "engine/scene/GameObject.h"
#include "runners/BlockView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"
#include "sound/SoundComponents.h"

namespace Client::Systems {

using namespace EcsComponentExtension;

void Character_OnBlockBridge_System::Inject(const engine::ecs::Injector&) {
  _runners = &world->Filter<Character, Character_OnBlockBridge>().End();
}

void Character_OnBlockBridge_System::Run() {
  for (const engine::ecs::Entity e : *_runners) {
    Character_OnBlockBridge& onBridge = world->Get<Character_OnBlockBridge>(e);
    engine::ecs::Entity bridgeEntity = engine::ecs::kNoEntity;
    StageBlockBridge* bridge = world->Unpack(onBridge.bridgeEntity, bridgeEntity)
                                   ? world->TryGet<StageBlockBridge>(bridgeEntity)
                                   : nullptr;
    if (!bridge || !bridge->view) {
      // No bridge to walk on: the component would only linger.
      world->Del<Character_OnBlockBridge>(e);
      continue;
    }
    PlaceRequestedBlocks(e, onBridge, *bridge);
    // A runner whose exit has been reported claims nothing more: the component goes in this
    // run, so a block requested now would come off the stack with nobody left to lay it.
    if (onBridge.subState == 0 && !onBridge.needDestroy) Step(e, world->Get<Character>(e), onBridge, *bridge);
    if (onBridge.needDestroy) world->Del<Character_OnBlockBridge>(e);
  }
}

void Character_OnBlockBridge_System::PlaceRequestedBlocks(engine::ecs::Entity runner, Character_OnBlockBridge& onBridge,
                                                          StageBlockBridge& bridge) {
  if (!onBridge.needGiveBlock) return;
  const CharacterDelBlocksResult* result = world->TryGet<CharacterDelBlocksResult>(runner);
  if (!result) return;  // the block has not come off the stack yet
  View::StageBlockBridge* view = bridge.view;
  for (const engine::Ref<BlockView>& block : result->blocks) {
    if (!block) continue;
    // A step taken over from another runner: its block goes.
    const StageBlockBridge::Block old = GetBlockData(bridge, onBridge.blockId);
    if (old.blockView) old.blockView->gameObject()->SetActive(false);
    SetBlockData(bridge, onBridge.blockId, StageBlockBridge::Block{world->Pack(runner), block});
    engine::Transform* blockTransform = block->transform();
    blockTransform->SetParent(view->blocksParent, false);
    blockTransform->SetLocalPosition(View::StageBlockBridge::GetBlockLocalPosition(onBridge.blockId));
    blockTransform->SetLocalRotation(glm::quat(1, 0, 0, 0));
    // The player's stair plays up a scale, one note per step.
    if (world->Has<Player>(runner))
      EcsSoundExtension::PlaySound(*world, SoundId::BlockPlaced).pitch = EcsSoundExtension::StackPitch(onBridge.blockId + 1);
  }
  onBridge.needGiveBlock = false;
}

void Character_OnBlockBridge_System::Step(engine::ecs::Entity runner, const Character& character,
                                          Character_OnBlockBridge& onBridge, StageBlockBridge& bridge) {
  View::StageBlockBridge* view = bridge.view;
  if (!character.view) return;
  const int reached = view->GetBlockId(character.view->transform()->position());
  if (reached <= onBridge.blockId) return;

  const int next = onBridge.blockId + 1;
  if (next >= view->length) {
    view->SetPlayerWallActive(false);  // past the last step
  } else if (GetBlockOwner(bridge, next) == world->Pack(runner)) {
    onBridge.blockId = next;  // its own step: free
  } else if (character.boxCount < 1) {
    view->SetPlayerWallActive(true);
    view->SetPlayerWallPosition(next);
  } else {
    CharacterDelBoxCmd& pay = world->Get<CharacterDelBoxCmd>(runner);
    pay.side = CharacterDelBoxCmd::Side::Down;
    pay.amount = 1;
    pay.needResult = true;
    pay.needScatterBlocks = false;
    view->SetPlayerWallActive(false);
    onBridge.needGiveBlock = true;
    onBridge.isLastBlock = onBridge.blockId + 2 >= view->length;
    onBridge.blockId = next;
  }
}

}  // namespace Client::Systems
