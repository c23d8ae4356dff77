#include "runners/Character_GroundCheck_System.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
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
  // Every probe is cast before any runner is moved: each sees the frame's poses as the
  // earlier systems left them, whatever the order of the runners, and the physics syncs the
  // moved colliders once, at the step, instead of before every runner's cast.
  _probes.clear();
  for (const engine::ecs::Entity e : *_filter) {
    const Character& character = world->Get<Character>(e);
    if (character.view) _probes.push_back(Cast(e, character));
  }
  for (const Probe& probe : _probes) {
    Character& character = world->Get<Character>(probe.entity);
    if (probe.found) Land(probe, character);  // the name label is turned to the camera by NicknameSystem, later in the frame
    if (character.isDestroy) {
      character.view->gameObject()->SetActive(false);
      world->DelEntity(probe.entity);
    }
  }
}

Character_GroundCheck_System::Probe Character_GroundCheck_System::Cast(engine::ecs::Entity e,
                                                                     const Character& character) const {
  Probe probe;
  probe.entity = e;
  probe.feet = character.view->transform()->position();
  const std::uint32_t groundLayer = _sceneData ? _sceneData->groundLayer : 0;
  probe.found = engine::Physics::SphereCast(probe.feet + castOffset, castRadius, castDirection, &probe.hit, castLength,
                                            groundLayer, engine::QueryTriggerInteraction::Ignore);
  return probe;
}

// A step of a stair that this runner paid for earlier (steps are its own by entity), at most
// two blocks above the feet of a body that follows its agent (the probe is wider than a step's
// half, so a body at a step's far end sees the next one). A step it has not paid for is left
// to the bridge: the runner pays with a block from its stack, which keeps its feet level.
bool Character_GroundCheck_System::IsStepUp(engine::ecs::Entity e, const engine::Collider& ground,
                                            const glm::vec3& point, float rise) const {
  if (rise > 2 * CharacterView::boxSizeY + kFeetTolerance || !world->Has<NavAgentSync>(e)) return false;
  const View::StageBlockBridge* bridge = ground.gameObject()->GetComponentInParent<View::StageBlockBridge>();
  const int bridgeEntity = bridge ? bridge->GetEntity() : -1;
  const StageBlockBridge* steps = bridgeEntity >= 0 ? world->TryGet<StageBlockBridge>(bridgeEntity) : nullptr;
  if (!steps) return false;
  const float along = bridge->transform()->InverseTransformPoint(point).z;
  const int step = std::clamp(static_cast<int>(std::floor(along)), 0, std::max(0, bridge->length - 1));
  return EcsComponentExtension::GetBlockOwner(*steps, step) == world->Pack(e);
}

void Character_GroundCheck_System::Land(const Probe& probe, Character& character) {
  const engine::ecs::Entity e = probe.entity;
  CharacterView* view = character.view;
  const glm::vec3 feet = probe.feet;
  const engine::RaycastHit& hit = probe.hit;
  const glm::vec3 ground = hit.point;
  // Ground above the feet (a ledge the stack is too short for) is not this runner's ground,
  // except a stair step of its own for a body that follows a navigation agent: such a body
  // has no legs of its own to step with, and walking up steps it paid for earlier is free.
  if (ground.y > feet.y + kFeetTolerance) {
    if (!IsStepUp(e, *hit.collider, ground, ground.y - feet.y)) return;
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
