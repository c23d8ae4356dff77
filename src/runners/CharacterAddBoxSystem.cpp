/*
 * Moves the blocks a runner touched into the stack it stands on. Run goes through the transforms
 * in each CharacterAddBoxCmd, lets ScheduleRespawn note the place of a block that should come
 * back, and has TakeBlock hang it under the runner. Only then are the count, collider, height and
 * effects updated, once for the whole batch. The command is deleted even if nothing was taken.
 */
#include "runners/CharacterAddBoxSystem.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/Haptics.h"
#include "runners/BlockView.h"
#include "runners/CharacterView.h"
#include "runners/MaterialLook.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "runners/TransformExtension.h"
#include "sound/SoundComponents.h"

namespace Client::Systems {

void CharacterAddBoxSystem::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, CharacterAddBoxCmd>().End();
}

void CharacterAddBoxSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    Character& character = world->Get<Character>(e);
    CharacterView* view = character.view;
    int placed = 0;
    if (view && view->boxParent) {
      // Read by index: ScheduleRespawn adds entities but never touches this list.
      const auto& touched = world->Get<CharacterAddBoxCmd>(e).transforms;
      for (size_t i = 0; i < touched.size(); ++i) {
        engine::Transform* block = touched[i].get();
        // A block already taken, by this runner or another one this frame, is "Found" by now.
        if (!block || !block->gameObject()->CompareTag(kTagBox)) continue;
        const BlockView* blockView = block->gameObject()->GetComponent<BlockView>();
        // This has to come before TakeBlock, which changes the parent and position that
        // ScheduleRespawn reads.
        if (blockView && blockView->needRespawn) ScheduleRespawn(block);
        // boxCount is raised only after the loop, so placed supplies the offset: with 3 blocks
        // held, two new ones get slots 3 and 4.
        TakeBlock(character, block, character.boxCount + placed);
        ++placed;
      }
    }
    if (placed > 0) {
      character.boxCount += placed;
      view->SetBlockColliderSize(character.boxCount);
      // The runner is set at the full stack height above its last ground: 5 blocks lift it by 5
      // block heights.
      view->SetPositionY(character.prevGroundPosition.y + character.boxCount * CharacterView::boxSizeY);
      character.cachedPosY = view->transform()->position().y;
      if (world->Has<Player>(e)) {
        engine::Haptics::LightTap();  // one tap per pick-up, however many blocks
        EcsSoundExtension::PlaySound(*world, SoundId::BlockPickup).pitch = EcsSoundExtension::StackPitch(character.boxCount);
      }
      if (view->addBlockFx) {
        TransformExtension::SetPositionY(view->addBlockFx->transform(), character.prevGroundPosition.y);
        view->addBlockFx->Play();
      }
    }
    world->Del<CharacterAddBoxCmd>(e);
  }
}

void CharacterAddBoxSystem::ScheduleRespawn(const engine::Transform* block) {
  const StageView* stage = block->gameObject()->GetComponentInParent<StageView>();
  // The block is still taken in this case; it just gets no successor.
  if (!stage) {
    engine::Log::Error("Block| {} lies under no stage and will not come back", block->gameObject()->name);
    return;
  }
  BlockRespawnCmd& respawn = world->Get<BlockRespawnCmd>(world->NewEntity());
  respawn.position = block->position();
  respawn.angleY = block->eulerAngles().y;
  // BlockRespawnSystem uses this index to find the stage in StagesService's list.
  respawn.idStage = stage->transform()->GetSiblingIndex();
  respawn.timer = 0;
}

void CharacterAddBoxSystem::TakeBlock(const Character& character, engine::Transform* block, int slot) {
  engine::GameObject* object = block->gameObject();
  if (auto* body = object->GetComponent<engine::Rigidbody>()) body->SetKinematic(true);
  if (auto* collider = object->GetComponent<engine::Collider>()) collider->SetEnabled(false);
  MaterialLook::ApplyTo(object, character.blockMaterial);

  CharacterView* view = character.view;
  block->SetParent(view->boxParent, true);
  // Slots count downwards from the parent, and half a block more reaches the centre: slot 0 is 0.5
  // block heights below it, slot 4 is 4.5. New blocks therefore join at the bottom.
  block->SetLocalPosition(glm::vec3(0, -(CharacterView::boxSizeY / 2 + slot * CharacterView::boxSizeY), 0));
  block->SetLocalRotation(glm::quat(1, 0, 0, 0));
  // The changed tag makes Run skip this block if it turns up again in this list or another
  // runner's.
  object->tag = kTagFound;
}

}  // namespace Client::Systems
