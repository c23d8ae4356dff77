#include "runners/Character_GroundCheck_System.h"

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "frame/SceneData.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageView.h"
#include "sound/SoundComponents.h"

namespace Client::Systems {

void Character_GroundCheck_System::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _filter = &world->Filter<Character, Character_GroundCheck>().End();
}

void Character_GroundCheck_System::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    Character& character = world->Get<Character>(e);
    CharacterView* view = character.view;
    if (!view) continue;
    if (view->nicknameTransform && _sceneData && _sceneData->cameraTransform) {
      const glm::vec3 label = view->nicknameTransform->position();
      view->nicknameTransform->SetRotation(engine::LookRotation(label - _sceneData->cameraTransform->position()));
    }
    CheckGround(e, character);
    if (character.isDestroy) {
      view->gameObject()->SetActive(false);
      world->DelEntity(e);
    }
  }
}

bool Character_GroundCheck_System::IsStepUp(engine::ecs::Entity e, const engine::Collider& ground, float rise) const {
  return rise <= CharacterView::boxSizeY + kFeetTolerance && world->Has<NavAgentSync>(e) &&
         ground.gameObject()->GetComponentInParent<View::StageBlockBridge>() != nullptr;
}

void Character_GroundCheck_System::CheckGround(engine::ecs::Entity e, Character& character) {
  CharacterView* view = character.view;
  const glm::vec3 feet = view->transform()->position();
  const std::uint32_t groundLayer = _sceneData ? _sceneData->groundLayer : 0;
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(feet + castOffset, castRadius, castDirection, &hit, castLength, groundLayer,
                                   engine::QueryTriggerInteraction::Ignore))
    return;
  const glm::vec3 ground = hit.point;
  // Ground above the feet (a ledge the stack is too short for) is not this runner's ground,
  // except one stair step up for a body that follows a navigation agent: such a body has no
  // legs of its own to step with, and walking up steps it paid for earlier costs nothing.
  if (ground.y > feet.y + kFeetTolerance) {
    if (!IsStepUp(e, *hit.collider, ground.y - feet.y)) return;
    view->SetPositionY(ground.y + character.boxCount * CharacterView::boxSizeY);
  }

  if (hit.collider != character.groundCollider.get()) {
    character.groundCollider = hit.collider;
    StageView* stage = hit.collider->gameObject()->GetComponentInParent<StageView>();
    if (!stage) {
      engine::Log::Error("set 'stage' parent for {}", hit.collider->gameObject()->name);
    } else {
      if (stage != character.stage.get()) {
        CharacterNewStageEvent& event = world->Get<CharacterNewStageEvent>(e);
        event.newStageView = stage;
        event.oldStageView = character.stage;
      }
      character.stage = stage;
    }
  }

  const float rise = ground.y - character.prevGroundPosition.y;
  // A one-block step reads a hair more than one block (0.3000002) now and then: that is no
  // ledge and costs nothing.
  if (rise > CharacterView::boxSizeY + kFeetTolerance) {
    // A ledge: the blocks under it stay behind, the body keeps its height.
    CharacterDelBoxCmd& cut = world->Get<CharacterDelBoxCmd>(e);
    cut.side = CharacterDelBoxCmd::Side::Down;
    cut.amount = static_cast<int>((rise + kLedgeRounding) / CharacterView::boxSizeY);
    cut.needUpdatePositionY = false;
    engine::Log::Info("Character| find obstacle c:{}, deltaY{}", cut.amount, rise);
    if (world->Has<Player>(e)) EcsSoundExtension::PlaySound(*world, SoundId::LedgeStepUp);
  } else if (rise < -CharacterView::boxSizeY) {
    view->SetPositionY(ground.y + character.boxCount * CharacterView::boxSizeY);
  }
  if (view->pickUpTransform) view->pickUpTransform->SetPosition(glm::vec3(feet.x, ground.y, feet.z));
  character.prevGroundPosition = ground;
}

}  // namespace Client::Systems
