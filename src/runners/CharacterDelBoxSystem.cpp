/*
 * Serves each pending CharacterDelBoxCmd in one pass. Run clamps the amount, SelectBlocks lists
 * the blocks in a shared member list, and Detach takes them off one by one. What remains is then
 * renumbered by child order, and the block count, body height and stack collider are brought in
 * line with it. The request is deleted at the end, so it is served once.
 */
#include "runners/CharacterDelBoxSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "frame/Config.h"
#include "runners/BlockView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

namespace {

// Block k of a stack sits this far under the body's feet (its centre).
glm::vec3 StackSlot(int k) { return glm::vec3(0, -(CharacterView::boxSizeY / 2 + k * CharacterView::boxSizeY), 0); }

engine::PhysicMaterial ToPhysicMaterial(const Config* config) {
  // Without a config the material keeps the engine's default values.
  engine::PhysicMaterial material;
  if (config) {
    material.dynamicFriction = config->destroyBlockPMaterial.dynamicFriction;
    material.staticFriction = config->destroyBlockPMaterial.staticFriction;
    material.bounciness = config->destroyBlockPMaterial.bounciness;
  }
  return material;
}

}  // namespace

void CharacterDelBoxSystem::Inject(const engine::ecs::Injector& in) {
  _config = in.Get<Config>();
  _filter = &world->Filter<Character, CharacterDelBoxCmd>().End();
}

void CharacterDelBoxSystem::Init() { _selected.reserve(64); }

void CharacterDelBoxSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    Character& character = world->Get<Character>(e);
    const CharacterDelBoxCmd cmd = world->Get<CharacterDelBoxCmd>(e);
    CharacterView* view = character.view;
    // A runner without a body or stack parent can't serve the request, so it is dropped instead of
    // coming back on the next run.
    if (!view || !view->boxParent) {
      world->Del<CharacterDelBoxCmd>(e);
      continue;
    }
    // With 5 blocks carried, a request for 8 takes 5, and a negative amount takes none.
    const int count = std::max(0, std::min(character.boxCount, cmd.amount));
    // The blocks are listed before any is detached, because detaching changes the child indices
    // that the selection reads.
    SelectBlocks(view->boxParent, cmd.side, count);

    if (cmd.needResult) {
      auto& result = world->Get<CharacterDelBlocksResult>(e);
      for (engine::Transform* block : _selected) result.blocks.emplace_back(block->gameObject()->GetComponent<BlockView>());
    }
    for (engine::Transform* block : _selected) Detach(character, block, cmd.needScatterBlocks);
    _selected.clear();

    // Child order is stack order, so closing the gaps is enough: child 0 goes to -0.15, child 1 to
    // -0.45.
    for (int k = 0; k < view->boxParent->childCount(); ++k) view->boxParent->GetChild(k)->SetLocalPosition(StackSlot(k));
    character.boxCount = std::max(character.boxCount - count, 0);
    // With ground at 1.0 and 3 blocks left the body goes to 1.9. The ledge cut in the ground check
    // turns this off, so the body keeps its height.
    if (cmd.needUpdatePositionY) {
      view->SetPositionY(character.prevGroundPosition.y + character.boxCount * CharacterView::boxSizeY);
      character.cachedPosY = view->transform()->position().y;
    }
    view->SetBlockColliderSize(character.boxCount);
    world->Del<CharacterDelBoxCmd>(e);
  }
}

void CharacterDelBoxSystem::SelectBlocks(const engine::Transform* boxParent, StackSide side, int count) {
  const int children = boxParent->childCount();
  if (side == StackSide::Up) {
    for (int k = 0; k < std::min(count, children); ++k) _selected.push_back(boxParent->GetChild(k));
  } else if (side == StackSide::Down) {
    for (int k = children - 1; k >= std::max(children - count, 0); --k) _selected.push_back(boxParent->GetChild(k));
  }
}

void CharacterDelBoxSystem::Detach(const Character& character, engine::Transform* block, bool scatter) {
  engine::GameObject* object = block->gameObject();
  // A wrong tag is only logged; the block is still detached.
  if (!object->CompareTag(kTagFound)) {
    engine::Log::Error("Invalid Block| c:{} tag:{}", character.view->gameObject()->name, object->tag);
  }
  block->SetParent(nullptr, true);
  object->SetLayer(kLayerLooseBlock);
  if (!scatter) return;  // the requester takes it over as it is: kinematic, without collider

  if (auto* collider = object->GetComponent<engine::Collider>()) {
    collider->SetTrigger(false);
    collider->SetEnabled(true);
    collider->SetMaterial(ToPhysicMaterial(_config));
  }
  auto* body = object->GetComponent<engine::Rigidbody>();
  if (!body) return;
  body->SetUseGravity(true);
  body->SetKinematic(false);
  const float r1 = engine::Random::Value();
  const float r2 = engine::Random::Value();
  // The push is horizontal and is normalised below, so its strength is the same for every draw.
  // Two draws of 0.5 give (0, 0, 0.01), which becomes a full push along z.
  const glm::vec3 push(r1 - 0.5f, 0, r2 - 0.5f + 0.01f);
  // A vanishing direction gives no push rather than a broken one.
  const float length = glm::length(push);
  const glm::vec3 direction = length > 1e-5f ? push / length : glm::vec3(0);
  body->AddForce(direction * kScatterImpulse, engine::ForceMode::Impulse);
  world->Get<BlockFall>(world->NewEntity()).rigidbody = body;
}

}  // namespace Client::Systems
