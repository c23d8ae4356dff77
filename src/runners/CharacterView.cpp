#include "runners/CharacterView.h"

#include "engine/anim/Animator.h"
#include "engine/core/MathUtil.h"
#include "engine/ecs/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/GameObject.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/MaterialLook.h"

namespace Client {

void CharacterView::SetEntity(engine::ecs::World& world, int entity) {
  ecsWorld = &world;
  ecsEntity = world.Pack(entity);
}

int CharacterView::GetEntity() const {
  engine::ecs::Entity e = engine::ecs::kNoEntity;
  if (ecsWorld == nullptr || !ecsWorld->Unpack(ecsEntity, e)) return engine::ecs::kNoEntity;
  return e;
}

void CharacterView::Move(const glm::vec3& delta) {
  switch (moveUpType) {
    case MoveUpType::Rigidbody:
      if (rb) rb->SetVelocity(delta);
      break;
    case MoveUpType::Transform:
      transform()->SetPosition(transform()->position() + delta);
      break;
    case MoveUpType::CharacterCollider:
      break;
  }
}

void CharacterView::SetPositionY(float y) {
  const glm::vec3 position = transform()->position();
  const glm::vec3 delta(0, y - position.y, 0);
  // The body rises and sinks with its stack; the pick-up point (a child of the body) stays
  // on the ground. Left to ride along, a body that lost a tall stack would carry it under the
  // floor until the next ground check, and a check that sees no ground of its own there
  // (the knocked-off blocks still falling around the feet) leaves it under the water line.
  const float groundY = pickUpTransform ? pickUpTransform->position().y : 0;
  if (moveUpType == MoveUpType::Rigidbody) {
    // A jump of the body, not a velocity: moving the transform teleports the rigid body.
    transform()->SetPosition(position + delta);
  } else {
    Move(delta);
  }
  if (pickUpTransform) {
    const glm::vec3 body = transform()->position();
    pickUpTransform->SetPosition(glm::vec3(body.x, groundY, body.z));
  }
}

void CharacterView::SetActive(float delay, bool v) {
  bool waited = false;
  StartRoutine([this, delay, v, waited]() mutable -> float {
    if (!waited) {
      waited = true;
      return delay;
    }
    gameObject()->SetActive(v);
    return -1;
  });
}

void CharacterView::SetMaterial(const MaterialAsset& material) {
  if (material.name.empty()) return;  // no material set
  if (meshRenderer) meshRenderer->SetSharedMaterial(MaterialLook::Get(material));
}

void CharacterView::SetBlockColliderSize(int blocksCount) {
  if (!blocksCollider) return;
  const float height = 2 + blocksCount * boxSizeY;
  blocksCollider->SetHeight(height);
  blocksCollider->SetCenter(glm::vec3(0, -height / 2, 0));
}

void CharacterView::ResetAnimatorPrms() {
  if (animator) animator->SetBool("run", false);
}

void CharacterView::SetPositionOfNavAgent(const glm::vec3& position) {
  const float y = transform()->position().y;
  transform()->SetPosition(glm::vec3(position.x, y, position.z));
}

glm::quat CharacterView::GetLookRotation(const glm::vec3& position, const glm::vec3& point) {
  glm::vec3 direction = point - position;
  direction.y = 0;
  return engine::LookRotation(direction);
}

void CharacterView::OnCloned(const engine::CloneMap& map) {
  animator = map.Remap(animator);
  boxParent = map.Remap(boxParent);
  navAgent = map.Remap(navAgent);
  pickUpTransform = map.Remap(pickUpTransform);
  animatorMove = map.Remap(animatorMove);
  nicknameTransform = map.Remap(nicknameTransform);
  nicknameLabel = map.Remap(nicknameLabel);
  blocksCollider = map.Remap(blocksCollider);
  rb = map.Remap(rb);
  meshRenderer = map.Remap(meshRenderer);
  hatsParent = map.Remap(hatsParent);
  collisionFx = map.Remap(collisionFx);
  addBlockFx = map.Remap(addBlockFx);
  splashFx = map.Remap(splashFx);
  // A copy is a new runner: its entity is made when it joins the match.
  ecsEntity = engine::ecs::PackedEntity{};
  ecsWorld = nullptr;
}

}  // namespace Client
