/*
 * Keeps a body's settings and velocities in its own fields and passes them on to a Bullet body
 * whenever one exists. Settings may change with no Bullet body present, so its use is guarded by a
 * check of body_. Some changes go straight to Bullet, while others are marked dirty in
 * PhysicsWorld and wait for its next sync. Forces and torques run that sync first, then act on the
 * body and wake it. Transform moves come in through OnTransformChanged, which must tell game
 * code's moves from the poses the physics step writes.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Transform.h"

namespace engine {
using physics_internal::ToBt;
using physics_internal::ToGlm;

Rigidbody::Rigidbody() : id_(PhysicsWorld::Get().NewBodyId()) {
  SetListensToTransform(true);
  receivesFrameCallbacks = false;
}

// The velocities are read through the getters, because once a Bullet body exists the simulated
// values live there and the fields may be stale. The copy takes a fresh id.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Cloneable<Rigidbody>(other),
      isKinematic_(other.isKinematic_),
      useGravity_(other.useGravity_),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      constraints_(other.constraints_),
      detectCollisions_(other.detectCollisions_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()),
      id_(PhysicsWorld::Get().NewBodyId()) {
  SetListensToTransform(true);
  receivesFrameCallbacks = false;
}

Rigidbody::~Rigidbody() {
  // A component can outlive the world at process exit, and then there is nothing left to forget
  // it.
  if (PhysicsWorld::Exists()) PhysicsWorld::Get().Forget(this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtBody);
}

void Rigidbody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  MotionParametersChanged();
}

void Rigidbody::SetMass(float mass) {
  // Zero, negative and NaN masses all fail the comparison and end up as 1e-7, since Bullet takes a
  // mass of 0 to mean a static body.
  mass = mass > 1e-7f ? mass : 1e-7f;
  if (mass == mass_) return;
  mass_ = mass;
  MotionParametersChanged();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  MotionParametersChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  MotionParametersChanged();
}

void Rigidbody::SetConstraints(std::uint32_t constraints) {
  if (constraints == constraints_) return;
  constraints_ = constraints;
  MotionParametersChanged();
  // Frozen axes also stop what is already moving along them.
  if (body_) {
    // The factor scales each axis: with (1, 0, 1), a velocity of (2, 3, 4) becomes (2, 0, 4).
    body_->setLinearVelocity(body_->getLinearVelocity() * body_->getLinearFactor());
    body_->setAngularVelocity(body_->getAngularVelocity() * body_->getAngularFactor());
  }
}

void Rigidbody::SetDetectCollisions(bool detect) {
  if (detect == detectCollisions_) return;
  detectCollisions_ = detect;
  PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtBody);
}

void Rigidbody::MotionParametersChanged() {
  // Without a body in the world, the new value stays in the field alone. Waking matters because a
  // sleeping body would not react to, say, gravity being switched on.
  if (body_ && inWorld_) {
    PhysicsWorld& world = PhysicsWorld::Get();
    world.ApplyMotionParameters(this);
    body_->activate(true);
  }
}

glm::vec3 Rigidbody::velocity() const { return body_ ? ToGlm(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const glm::vec3& v) {
  // The field keeps the value as given, while the body gets it without its frozen axes, so the
  // getter can return less than was set here.
  velocity_ = v;
  if (!body_) return;
  body_->setLinearVelocity(ToBt(v) * body_->getLinearFactor());
  if (inWorld_ && !isKinematic_) body_->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
  return body_ ? ToGlm(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  angularVelocity_ = w;
  if (!body_) return;
  body_->setAngularVelocity(ToBt(w) * body_->getAngularFactor());
  if (inWorld_ && !isKinematic_) body_->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (isKinematic_ || !wanted_) return;
  PhysicsWorld::Get().SyncTransforms();  // a body enabled this frame exists from here on
  if (!body_) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(f); break;
    // Bullet divides by mass, so an acceleration of 3 on a mass of 4 is applied as a force of 12.
    case ForceMode::Acceleration: body_->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange:
      body_->setLinearVelocity(body_->getLinearVelocity() + f * body_->getLinearFactor());
      break;
  }
  body_->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (isKinematic_ || !wanted_) return;
  PhysicsWorld::Get().SyncTransforms();
  if (!body_) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: body_->applyTorque(t); break;
    case ForceMode::Acceleration:
      // Inverting the inverse inertia gives the inertia tensor in world axes, the rotational
      // counterpart of multiplying by mass.
      body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * t);
      break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      body_->setAngularVelocity(body_->getAngularVelocity() + t * body_->getAngularFactor());
      break;
  }
  body_->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
  if (isKinematic_ || !wanted_) return;
  PhysicsWorld::Get().SyncTransforms();
  if (!body_) return;
  // Bullet wants the point relative to the centre of mass, in world axes. With the centre at (1,
  // 0, 0), the point (1, 2, 0) gives (0, 2, 0), and a force of (5, 0, 0) there adds a torque of
  // (0, 0, -10).
  const btVector3 offset = ToBt(position) - body_->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body_->applyForce(ToBt(force), offset); break;
    case ForceMode::Acceleration: body_->applyForce(ToBt(force) * mass_, offset); break;
    case ForceMode::Impulse: body_->applyImpulse(ToBt(force), offset); break;
    // The mass cancels for the linear part only; the spin gained still depends on the inertia.
    case ForceMode::VelocityChange: body_->applyImpulse(ToBt(force) * mass_, offset); break;
  }
  body_->activate(true);
}

glm::vec3 Rigidbody::position() const { return transform()->position(); }

glm::quat Rigidbody::rotation() const { return transform()->rotation(); }

void Rigidbody::SetPosition(const glm::vec3& position) { transform()->SetPosition(position); }

void Rigidbody::SetRotation(const glm::quat& rotation) { transform()->SetRotation(rotation); }

void Rigidbody::MovePosition(const glm::vec3& position) {
  if (!wanted_) return;
  // Only the target is stored here, so a later call before it is used replaces it. Position and
  // rotation have separate flags and can be requested independently.
  movePosition_ = position;
  hasMovePosition_ = true;
  PhysicsWorld::Get().QueueMove(this);
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
  if (!wanted_) return;
  moveRotation_ = glm::normalize(rotation);
  hasMoveRotation_ = true;
  PhysicsWorld::Get().QueueMove(this);
}

bool Rigidbody::IsSleeping() const { return body_ && inWorld_ && !body_->isActive(); }

void Rigidbody::WakeUp() {
  if (body_ && inWorld_) body_->activate(true);
}

void Rigidbody::OnEnable() {
  wanted_ = true;
  // OnTransformChanged may have switched listening off while the body was disabled, so it must be
  // restored here or later moves would go unnoticed.
  SetListensToTransform(true);
  PhysicsWorld::Get().MarkDirty(this, PhysicsWorld::kDirtCreate | PhysicsWorld::kDirtPose);
}

void Rigidbody::OnDisable() { PhysicsWorld::Get().BodyDisabled(this); }

// The colliders it carries now have someone to hear their trigger events.
void Rigidbody::OnTriggerListenerAdded() {
  PhysicsWorld& world = PhysicsWorld::Get();
  world.MarkDirty(this, PhysicsWorld::kDirtBody);
  for (Collider* c : triggers_) world.MarkDirty(c, PhysicsWorld::kDirtAttach);
}

void Rigidbody::OnTransformChanged() {
  if (!wanted_) {
    SetListensToTransform(false);  // until enabled again
    return;
  }
  PhysicsWorld& world = PhysicsWorld::Get();
  // Writing a simulated pose to the transform also triggers this callback; without this check the
  // step's own result would be reported as a move by game code.
  if (world.IsWritingBack(this)) return;
  // Out of the world (a kinematic body without solids, a block carried in a stack) nothing
  // reads its Bullet pose: it is brought up to date when the body comes in. Until then more
  // moves have nothing to add (the pose is taken again: PhysicsWorld::TakeTransformPose).
  if (body_ && !inWorld_) {
    poseStale_ = true;
    SetListensToTransform(false);
    return;
  }
  world.MarkDirty(this, PhysicsWorld::kDirtPose);
}

}  // namespace engine
