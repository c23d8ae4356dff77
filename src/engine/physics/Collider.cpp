/*
 * Reports changes of a scene object's collider to the physics world. Pose, trigger, layer and
 * shape changes only mark it dirty, and the next SyncTransforms moves, reshapes or reattaches it.
 * MarkDirty ignores a collider whose wanted_ is false, so OnEnable sets that first; disabling
 * detaches at once.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"

namespace engine {

Collider::Collider() : id_(PhysicsWorld::Get().NewColliderId()) {
  SetListensToTransform(true);
  receivesFrameCallbacks = false;
  PhysicsWorld::Get().RegisterCollider(this);
}

// The copy needs its own id: the world's map is keyed by it, and a shared one would replace the
// original's entry.
Collider::Collider(const Collider& other)
    : Component(other),
      center_(other.center_),
      isTrigger_(other.isTrigger_),
      material_(other.material_),
      id_(PhysicsWorld::Get().NewColliderId()) {
  SetListensToTransform(true);
  receivesFrameCallbacks = false;
  PhysicsWorld::Get().RegisterCollider(this);
}

Collider::~Collider() {
  // At process exit the world may be destroyed before its components, and Get() would then return
  // a dead instance.
  if (PhysicsWorld::Exists()) PhysicsWorld::Get().Forget(this);
}

void Collider::SetCenter(const glm::vec3& center) {
  if (center == center_) return;
  center_ = center;
  PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtPose);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  // A body's solids are part of its shape while a trigger has its own object, so switching needs a
  // full reattach.
  PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtAttach);
}

// Contacts read the material when they form, so nothing else needs to change.
void Collider::SetMaterial(const PhysicMaterial& material) { material_ = material; }

Rigidbody* Collider::attachedRigidbody() const {
  PhysicsWorld::Get().SyncTransforms();
  return body_;
}

glm::vec3 Collider::WorldCenter() const { return transform()->TransformPoint(center_); }

void Collider::ShapeChanged() { PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtShape); }

void Collider::OnEnable() {
  wanted_ = true;
  SetListensToTransform(true);
  PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtAttach);
}

void Collider::OnDisable() { PhysicsWorld::Get().ColliderDisabled(this); }

void Collider::OnDestroy() { PhysicsWorld::Get().ColliderDestroyed(this); }

// Leaves the world and comes back at the next sync, so the broadphase filters it anew.
void Collider::OnLayerChanged() { PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtAttach); }

// The kListens flag is computed when the object or body is built, so reattaching refreshes it.
void Collider::OnTriggerListenerAdded() { PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtAttach); }

void Collider::OnTransformChanged() {
  if (!wanted_) {
    SetListensToTransform(false);  // until enabled again: Attach reads the pose then
    return;
  }
  PhysicsWorld& world = PhysicsWorld::Get();
  // Solids ride in the body's shape, and the stepping code places its triggers itself.
  if (world.IsWritingBack(body_)) return;  // the simulation moved it
  world.MarkDirty(this, PhysicsWorld::kDirtPose);
}

}  // namespace engine
