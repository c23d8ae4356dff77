#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SensorBoxes.h"
#include "engine/physics/SensorSpheres.h"
#include "engine/physics/SolidQueryTree.h"
#include "engine/physics/TriggerContacts.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"

namespace engine {
using namespace physics_internal;

namespace {

bool worldAlive = false;

// Bodies slower than this for two seconds fall asleep (Bullet's defaults of 0.8 and 1.0 put
// slowly rolling blocks to sleep in mid-roll).
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// Retired objects leave the world by rebuilding it when there are this many and they are a
// large share of the world (a scene was unloaded).
constexpr size_t kRebuildThreshold = 256;

bool SamePose(const glm::vec3& p0, const glm::quat& q0, const glm::vec3& p1, const glm::quat& q1) {
  return p0 == p1 && q0 == q1;
}

bool IsIdentity(const glm::vec3& p, const glm::quat& q) {
  return glm::dot(p, p) < 1e-12f && std::abs(std::abs(q.w) - 1.0f) < 1e-6f;
}

template <class T>
void SwapRemove(std::vector<T*>& list, int slot, int T::*slotField) {
  if (slot < 0 || slot >= static_cast<int>(list.size())) return;
  list[static_cast<size_t>(slot)] = list.back();
  list[static_cast<size_t>(slot)]->*slotField = slot;
  list.pop_back();
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
  static PhysicsWorld instance;
  return instance;
}

bool PhysicsWorld::Exists() { return worldAlive; }

PhysicsWorld::PhysicsWorld() {
  layerMatrix_.fill(~0u);
  bullet_ = std::make_unique<BulletWorld>(&layerMatrix_);
  triggers_ = std::make_unique<TriggerContacts>();
  staticSolids_ = std::make_unique<SolidQueryTree>();
  sensors_ = std::make_unique<SensorSpheres>();
  sensorBoxes_ = std::make_unique<SensorBoxes>();
  worldAlive = true;
  hookId_ = Loop::AddHook(LoopPhase::AfterFixedUpdate, [] { PhysicsWorld::Get().Step(); });
}

PhysicsWorld::~PhysicsWorld() {
  // At process exit components may outlive the world: cut their objects loose so that the
  // world's teardown does not touch them and they can be freed on their own.
  worldAlive = false;
  ReleaseAllObjects(*bullet_);
  // Bullet's world still lists every object, the retired ones among them, and reads each
  // while it is torn down: it goes first, then the retired objects and shapes it listed.
  bullet_.reset();
  retired_.clear();
  retiredShapes_.clear();
}

// Takes every object out of the broadphase, leaving them registered but without a handle, so
// the world's teardown does not touch them. Removing objects one by one scans every pair each
// time; instead all pairs go first (each removal is a hash lookup), then the proxies, which
// have no pairs left to scan.
void PhysicsWorld::ReleaseAllObjects(BulletWorld& world) {
  btDispatcher* dispatcher = world.dispatcher.get();
  btOverlappingPairCache* cache = world.broadphase->getOverlappingPairCache();
  btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) cache->cleanOverlappingPair(pairs[i], dispatcher);
  while (cache->getNumOverlappingPairs() > 0) {
    const btBroadphasePair& last = pairs[pairs.size() - 1];
    cache->removeOverlappingPair(last.m_pProxy0, last.m_pProxy1, dispatcher);
  }
  auto& objects = world.world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* o = objects[i];
    if (btBroadphaseProxy* proxy = o->getBroadphaseHandle()) world.broadphase->destroyProxy(proxy, dispatcher);
    o->setBroadphaseHandle(nullptr);
  }
}

// ---------------------------------------------------------------- settings

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  gravity_ = g;
  bullet_->world->setGravity(ToBt(g));
  for (Rigidbody* rb : dynamicBodies_) {
    rb->body_->setGravity(rb->useGravity_ ? ToBt(g) : btVector3(0, 0, 0));
    rb->body_->activate(true);
  }
}

void PhysicsWorld::LayerMatrixChanged() {
  // Pairs are filtered when the broadphase creates them: let it create them all again.
  SyncTransforms();
  if (bullet_->world->getNumCollisionObjects() > 0) RebuildWorld();
}

// Colliders on the layers that change side go out of the world and come back at the next
// sync, on their new side.
void PhysicsWorld::SetSensorLayers(std::uint32_t layers) {
  const std::uint32_t changed = layers ^ sensorLayers_;
  if (!changed) return;
  sensorLayers_ = layers;
  for (const auto& [id, c] : colliders_)
    if ((changed >> LayerOf(c)) & 1u) MarkDirty(c, kDirtAttach);
}

void PhysicsWorld::Reset() {
  SyncTransforms();
  SetSensorLayers(0);
  SyncTransforms();
  layerMatrix_.fill(~0u);
  gravity_ = glm::vec3(0, -9.81f, 0);
  triggers_->Clear();
  RebuildWorld();
  for (Rigidbody* rb : dynamicBodies_) rb->body_->setGravity(rb->useGravity_ ? ToBt(gravity_) : btVector3(0, 0, 0));
  steps_ = 0;
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s;
  const auto& objects = bullet_->world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    const int flags = o->getUserIndex2();
    if (flags & kDead) continue;
    if (o->getUserIndex() == kColliderObject) {
      if (!(flags & kHasBody)) ++s.staticColliders;
      if (flags & kTrigger) ++s.triggers;
    } else if (o->getUserIndex() == kBodyObject) {
      if (flags & kDynamic) {
        ++s.dynamicBodies;
        if (!o->isActive()) ++s.sleepingBodies;
      } else {
        ++s.kinematicBodies;
        if (!o->isActive()) ++s.sleepingKinematicBodies;
      }
    }
  }
  s.pairs = bullet_->broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
  s.manifolds = bullet_->dispatcher->getNumManifolds();
  s.triggerContacts = triggers_->count();
  s.triggerTests = lastTriggerTests_;
  s.steps = steps_;
  return s;
}

// ---------------------------------------------------------------- component reports

void PhysicsWorld::RegisterCollider(Collider* c) { colliders_[c->id_] = c; }

Collider* PhysicsWorld::FindCollider(std::uint32_t id) const {
  const auto it = colliders_.find(id);
  return it == colliders_.end() ? nullptr : it->second;
}

void PhysicsWorld::MarkDirty(Collider* c, std::uint8_t dirt) {
  if (!c->wanted_) return;
  if (c->dirtySlot_ < 0) {
    c->dirtySlot_ = static_cast<int>(dirtyColliders_.size());
    dirtyColliders_.push_back(c);
  }
  c->dirty_ |= dirt;
}

void PhysicsWorld::MarkDirty(Rigidbody* rb, std::uint8_t dirt) {
  if (!rb->wanted_) return;
  if (rb->dirtySlot_ < 0) {
    rb->dirtySlot_ = static_cast<int>(dirtyBodies_.size());
    dirtyBodies_.push_back(rb);
  }
  rb->dirty_ |= dirt;
}

void PhysicsWorld::ColliderDisabled(Collider* c) {
  if (c->dirtySlot_ >= 0) dirtyColliders_[static_cast<size_t>(c->dirtySlot_)] = nullptr;
  c->dirtySlot_ = -1;
  c->dirty_ = 0;
  c->wanted_ = false;
  Detach(c);
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
  // Its contacts end now; later the collider is gone and could not be handed to anyone.
  triggers_->ColliderDestroyed(c, !SceneIsBeingDestroyed());
}

void PhysicsWorld::Forget(Collider* c) {
  colliders_.erase(c->id_);
  if (c->wanted_ || c->body_ || c->object_) ColliderDisabled(c);  // freed without being disabled
  RetireShape(std::move(c->shape_));
}

void PhysicsWorld::Forget(Rigidbody* rb) {
  BodyDisabled(rb);
  if (rb->body_) Retire(std::move(rb->body_));
  RetireShape(std::move(rb->compound_));
}

void PhysicsWorld::BodyDisabled(Rigidbody* rb) {
  if (rb->dirtySlot_ >= 0) dirtyBodies_[static_cast<size_t>(rb->dirtySlot_)] = nullptr;
  rb->dirtySlot_ = -1;
  rb->dirty_ = 0;
  rb->wanted_ = false;
  if (rb->needsRebuild_) std::replace(bodiesToRebuild_.begin(), bodiesToRebuild_.end(), rb, static_cast<Rigidbody*>(nullptr));
  rb->needsRebuild_ = false;
  if (rb->moveQueued_) std::replace(movers_.begin(), movers_.end(), rb, static_cast<Rigidbody*>(nullptr));
  rb->moveQueued_ = rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
  // Its colliders look for another body (or become static) at the next sync.
  for (auto* list : {&rb->solids_, &rb->triggers_}) {
    for (Collider* c : *list) {
      if (c->object_) RemoveOwnObject(c);
      c->body_ = nullptr;
      c->slot_ = -1;
      c->chain_.clear();
      MarkDirty(c, kDirtAttach);
    }
    list->clear();
  }
  rb->solidLayerBits_ = 0;
  if (rb->body_) {
    rb->velocity_ = ToGlm(rb->body_->getLinearVelocity());
    rb->angularVelocity_ = ToGlm(rb->body_->getAngularVelocity());
    if (rb->dynamicSlot_ >= 0) SwapRemove(dynamicBodies_, rb->dynamicSlot_, &Rigidbody::dynamicSlot_);
    rb->dynamicSlot_ = -1;
    Retire(std::move(rb->body_));
  }
  RetireShape(std::move(rb->compound_));
  rb->inWorld_ = false;
}

void PhysicsWorld::QueueMove(Rigidbody* rb) {
  if (rb->moveQueued_) return;
  rb->moveQueued_ = true;
  movers_.push_back(rb);
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::SyncTransforms() {
  if (syncing_) return;
  if (dirtyBodies_.empty() && dirtyColliders_.empty() && bodiesToRebuild_.empty() && retired_.empty() &&
      retiredShapes_.empty())
    return;
  syncing_ = true;
  // Bodies first, so that colliders find them; colliders may append to their list.
  for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
    Rigidbody* rb = dirtyBodies_[i];
    if (!rb) continue;
    const std::uint8_t dirt = rb->dirty_;
    rb->dirty_ = 0;
    rb->dirtySlot_ = -1;
    SyncBody(rb, dirt);
  }
  dirtyBodies_.clear();
  for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
    Collider* c = dirtyColliders_[i];
    if (!c) continue;
    const std::uint8_t dirt = c->dirty_;
    c->dirty_ = 0;
    c->dirtySlot_ = -1;
    SyncCollider(c, dirt);
  }
  dirtyColliders_.clear();
  for (size_t i = 0; i < bodiesToRebuild_.size(); ++i) {
    Rigidbody* rb = bodiesToRebuild_[i];
    if (!rb) continue;
    rb->needsRebuild_ = false;
    RebuildBody(rb);
  }
  bodiesToRebuild_.clear();
  PurgeRetired();
  syncing_ = false;
}

void PhysicsWorld::QueueRebuild(Rigidbody* rb) {
  if (rb->needsRebuild_) return;
  rb->needsRebuild_ = true;
  bodiesToRebuild_.push_back(rb);
}

void PhysicsWorld::SyncBody(Rigidbody* rb, std::uint8_t dirt) {
  if (!rb->wanted_) return;
  if (dirt & kDirtCreate) {
    if (!rb->body_) CreateBody(rb);
    AdoptColliders(rb);
    QueueRebuild(rb);
  }
  if (dirt & kDirtBody) QueueRebuild(rb);
  if (dirt & kDirtPose) TeleportBody(rb);
}

void PhysicsWorld::CreateBody(Rigidbody* rb) {
  btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, &bullet_->emptyShape);
  rb->body_ = std::make_unique<btRigidBody>(info);
  btRigidBody* body = rb->body_.get();
  body->setUserPointer(rb);
  body->setUserIndex(kBodyObject);
  body->setUserIndex3(rb->id_);
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  TakeTransformPose(rb);
  body->setLinearVelocity(ToBt(rb->velocity_));
  body->setAngularVelocity(ToBt(rb->angularVelocity_));
}

// A body that appears takes over the colliders below it that had no nearer body.
void PhysicsWorld::AdoptColliders(Rigidbody* rb) {
  for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>(false))
    if (c->wanted_ && c->body_ != rb && FindBody(c) == rb) MarkDirty(c, kDirtAttach);
}

Rigidbody* PhysicsWorld::FindBody(const Collider* c) const {
  for (const Transform* t = c->transform(); t; t = t->parent()) {
    Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
    if (rb && rb->wanted_) return rb;
  }
  return nullptr;
}

bool PhysicsWorld::ChainChanged(const Collider* c) const {
  const Transform* t = c->transform();
  for (const Collider::ChainLink& expected : c->chain_) {
    t = t->parent();
    if (!t || t != expected.transform || t->serial() != expected.serial) return true;
  }
  // A static collider's chain ends at its root, which must still be a root.
  return !c->body_ && t->parent() != nullptr;
}

void PhysicsWorld::SyncCollider(Collider* c, std::uint8_t dirt) {
  if (!c->wanted_) return;
  if ((dirt & kDirtAttach) || ChainChanged(c) || c->appliedLayer_ != LayerOf(c)) {
    Detach(c);
    Attach(c);
    return;
  }
  if ((dirt & kDirtShape) || c->transform()->lossyScale() != c->shapeScale_) {
    // A new shape: Bullet caches per-pair algorithms by shape, so the object is added again.
    Detach(c);
    RetireShape(std::move(c->shape_));
    Attach(c);
    return;
  }
  if (dirt & kDirtPose) {
    if (c->object_) {
      PlaceOwnObject(c);
    } else if (c->body_ && UpdateRelativePose(c)) {
      Rigidbody* rb = c->body_;
      if (rb->compound_ && rb->body_->getCollisionShape() == rb->compound_.get() &&
          c->slot_ < rb->compound_->getNumChildShapes()) {
        rb->compound_->updateChildTransform(c->slot_, ToBt(c->relPosition_, c->relRotation_), true);
        if (rb->inWorld_) bullet_->world->updateSingleAabb(rb->body_.get());
      } else {
        QueueRebuild(rb);  // the one solid moved off the body's origin: it needs a compound
      }
    }
  }
}

void PhysicsWorld::EnsureShape(Collider* c) {
  if (c->shape_) return;
  c->shapeScale_ = c->transform()->lossyScale();
  c->shape_ = c->CreateShape(c->shapeScale_);
  c->shape_->setUserPointer(c);
}

// The largest collider half size and the farthest place the world takes: beyond them Bullet's
// broadphase and its float arithmetic stop working (a box of a billion units, a body at
// infinity).
constexpr float kMaxHalfExtent = 1e5f;
constexpr float kMaxDistance = 1e6f;

// Empty when Bullet can hold the collider as its shape and transform say; else why not.
std::string PhysicsWorld::Unbuildable(const Collider* c) const {
  btVector3 lo, hi;
  c->shape_->getAabb(btTransform::getIdentity(), lo, hi);
  for (int axis = 0; axis < 3; ++axis)
    if (!std::isfinite(lo[axis]) || !std::isfinite(hi[axis]) || hi[axis] - lo[axis] > 2 * kMaxHalfExtent)
      return "its size is not finite or larger than 100000";
  const glm::vec3 at = c->WorldCenter();
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || glm::length(at) > kMaxDistance)
    return "it lies at infinity or farther than 1000000 from the origin";
  return {};
}

void PhysicsWorld::Attach(Collider* c) {
  EnsureShape(c);
  if (const std::string problem = Unbuildable(c); !problem.empty()) {
    // Refused, not added: the rest of the world goes on without it (said once per collider).
    if (!c->refused_)
      Log::Error("Physics| the collider of \"{}\" is left out of the world: {}", c->gameObject()->name, problem);
    c->refused_ = true;
    c->body_ = nullptr;
    c->reportBody_ = nullptr;
    c->appliedLayer_ = LayerOf(c);
    c->chain_.clear();
    return;
  }
  c->refused_ = false;
  Rigidbody* rb = FindBody(c);
  if (rb && !rb->body_) CreateBody(rb);
  c->body_ = rb;
  c->reportBody_ = rb;
  c->appliedLayer_ = LayerOf(c);
  c->chain_.clear();
  for (Transform* t = c->transform(); t->parent();) {
    if (rb && t->gameObject() == rb->gameObject()) break;
    t = t->parent();
    c->chain_.push_back({t, t->serial()});
    if (rb && t->gameObject() == rb->gameObject()) break;
  }
  if (rb && !c->isTrigger_) {
    c->slot_ = static_cast<int>(rb->solids_.size());
    rb->solids_.push_back(c);
    UpdateRelativePose(c);
    QueueRebuild(rb);
    return;
  }
  if (rb) {
    c->slot_ = static_cast<int>(rb->triggers_.size());
    rb->triggers_.push_back(c);
  }
  AddOwnObject(c);
}

void PhysicsWorld::Detach(Collider* c) {
  Rigidbody* rb = c->body_;
  if (c->object_) {
    RemoveOwnObject(c);
    if (rb) SwapRemove(rb->triggers_, c->slot_, &Collider::slot_);
  } else if (rb) {
    SwapRemove(rb->solids_, c->slot_, &Collider::slot_);
    QueueRebuild(rb);
  }
  c->body_ = nullptr;
  c->slot_ = -1;
  c->chain_.clear();
}

namespace {

bool HasTriggerListener(const GameObject* go) {
  if (!go) return false;
  for (const auto& c : go->components())
    if (c->ListensToTriggers()) return true;
  return false;
}

}  // namespace

int PhysicsWorld::ContactFlagsOf(const Collider* c) const {
  int flags = c->isTrigger_ ? kTrigger : 0;
  if (HasTriggerListener(c->gameObject())) flags |= kListens;
  if (const Rigidbody* rb = c->body_) {
    flags |= kHasBody;
    if (!rb->detectCollisions_) flags |= kNoContacts;
    if (HasTriggerListener(rb->gameObject())) flags |= kListens;
  }
  return flags;
}

void PhysicsWorld::AddOwnObject(Collider* c) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c->shape_.get());
  object->setUserPointer(c);
  object->setUserIndex(kColliderObject);
  object->setUserIndex2(ContactFlagsOf(c));
  object->setUserIndex3(c->body_ ? c->body_->id_ : 0);
  // Static to Bullet: it never integrates them; this module moves them with their transforms.
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  flags |= c->isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  object->setCollisionFlags(flags);
  object->setFriction(c->material_.dynamicFriction);
  object->setRestitution(c->material_.bounciness);
  object->setWorldTransform(ToBt(c->WorldCenter(), c->transform()->rotation()));
  object->setActivationState(ISLAND_SLEEPING);
  object->setIslandTag(-1);  // what Bullet's island pass gives static objects (DynamicsWorld skips them)
  object->setCompanionId(-2);
  const int shapeType = c->shape_->getShapeType();
  const bool sphereTrigger = c->isTrigger_ && shapeType == SPHERE_SHAPE_PROXYTYPE;
  if (c->isTrigger_ && ((sensorLayers_ >> LayerOf(c)) & 1u)) {
    // Never in the world: SensorSpheres or SensorBoxes find its touches.
    if (sphereTrigger) {
      c->object_ = std::move(object);
      sensors_->AddSensor(c);
      return;
    }
    if (shapeType == BOX_SHAPE_PROXYTYPE) {
      c->object_ = std::move(object);
      sensorBoxes_->Add(c, ++bullet_->broadphase->m_gid);  // the number its proxy would have had
      return;
    }
  }
  const BroadphaseFilter filter = FilterOf(layerMatrix_, object.get());
  bullet_->world->addCollisionObject(object.get(), filter.group, filter.mask);
  bullet_->world->updateSingleAabb(object.get());
  if (!c->isTrigger_) c->queryLeaf_ = staticSolids_->Insert(object.get());
  c->object_ = std::move(object);
  if (sphereTrigger) sensors_->AddPartner(c);
}

void PhysicsWorld::RemoveOwnObject(Collider* c) {
  if (c->queryLeaf_) staticSolids_->Remove(c->queryLeaf_);
  c->queryLeaf_ = nullptr;
  if (c->sphereRole_ == Collider::kPartnerSphere) sensorBoxes_->SphereGone(c);
  sensors_->Remove(c);
  sensorBoxes_->Remove(c);
  if (c->object_) Retire(std::move(c->object_));
}

void PhysicsWorld::PlaceOwnObject(Collider* c) {
  c->object_->setWorldTransform(ToBt(c->WorldCenter(), c->transform()->rotation()));
  if (c->sphereRole_ == Collider::kSensorSphere) return;
  if (c->boxSlot_ >= 0) {
    sensorBoxes_->Moved(c);
    return;
  }
  bullet_->world->updateSingleAabb(c->object_.get());
  if (c->queryLeaf_) staticSolids_->Update(c->queryLeaf_);
}

bool PhysicsWorld::UpdateRelativePose(Collider* c) {
  const Transform* bt = c->body_->transform();
  const Transform* ct = c->transform();
  const glm::quat inv = glm::inverse(bt->rotation());
  const glm::vec3 position = inv * (c->WorldCenter() - bt->position());
  const glm::quat rotation = glm::normalize(inv * ct->rotation());
  if (SamePose(position, rotation, c->relPosition_, c->relRotation_)) return false;
  c->relPosition_ = position;
  c->relRotation_ = rotation;
  return true;
}

void PhysicsWorld::TeleportBody(Rigidbody* rb) {
  if (!rb->body_) return;
  if (!rb->inWorld_) {
    rb->poseStale_ = true;
    return;
  }
  const glm::vec3 position = rb->transform()->position();
  const glm::quat rotation = rb->transform()->rotation();
  if (SamePose(position, rotation, rb->lastPosition_, rb->lastRotation_)) return;
  rb->lastPosition_ = position;
  rb->lastRotation_ = rotation;
  btRigidBody* body = rb->body_.get();
  // Both poses: a teleport gives a kinematic body no speed.
  const btTransform pose = ToBt(position, rotation);
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  if (!rb->inWorld_) return;
  body->updateInertiaTensor();
  bullet_->world->updateSingleAabb(body);
  body->activate(true);  // what rested on or against it must notice
}

void PhysicsWorld::TakeTransformPose(Rigidbody* rb) {
  rb->poseStale_ = false;
  rb->SetListensToTransform(true);  // its next move counts again
  rb->lastPosition_ = rb->transform()->position();
  rb->lastRotation_ = rb->transform()->rotation();
  const btTransform pose = ToBt(rb->lastPosition_, rb->lastRotation_);
  rb->body_->setWorldTransform(pose);
  rb->body_->setInterpolationWorldTransform(pose);
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody* rb) {
  if (!rb->inWorld_) return;
  bullet_->world->removeRigidBody(rb->body_.get());
  rb->inWorld_ = false;
  if (rb->dynamicSlot_ >= 0) SwapRemove(dynamicBodies_, rb->dynamicSlot_, &Rigidbody::dynamicSlot_);
  rb->dynamicSlot_ = -1;
}

void PhysicsWorld::ApplyMotionParameters(Rigidbody* rb) {
  btRigidBody* body = rb->body_.get();
  const bool dynamic = !rb->isKinematic_;
  if (dynamic) {
    btVector3 inertia(0, 0, 0);
    if (!rb->solids_.empty()) body->getCollisionShape()->calculateLocalInertia(rb->mass_, inertia);
    body->setMassProps(rb->mass_, inertia);
    body->setCollisionFlags(body->getCollisionFlags() &
                            ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
  } else {
    body->setMassProps(0, btVector3(0, 0, 0));  // also marks it static: undone below
    body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  body->updateInertiaTensor();
  const std::uint32_t k = rb->constraints_;
  body->setLinearFactor(btVector3((k & kFreezePositionX) ? 0 : 1, (k & kFreezePositionY) ? 0 : 1,
                                  (k & kFreezePositionZ) ? 0 : 1));
  body->setAngularFactor(btVector3((k & kFreezeRotationX) ? 0 : 1, (k & kFreezeRotationY) ? 0 : 1,
                                   (k & kFreezeRotationZ) ? 0 : 1));
  // Drag d per second as Bullet's damping: v *= (1 - damping)^dt matches v' = -d v.
  body->setDamping(1.0f - std::exp(-std::max(0.0f, rb->drag_)), 1.0f - std::exp(-std::max(0.0f, rb->angularDrag_)));
  body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  if (rb->inWorld_)
    body->setGravity(dynamic && rb->useGravity_ ? ToBt(gravity_) : btVector3(0, 0, 0));
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
  if (!rb->wanted_ || !rb->body_) return;
  rb->solidLayerBits_ = 0;
  for (const Collider* c : rb->solids_) rb->solidLayerBits_ |= 1u << LayerOf(c);
  RemoveBodyFromWorld(rb);
  if (rb->poseStale_) TakeTransformPose(rb);
  btRigidBody* body = rb->body_.get();
  // One solid at the body's own origin uses its shape directly; several need a compound whose
  // children follow the order of `solids_`.
  for (Collider* c : rb->solids_) UpdateRelativePose(c);
  btCollisionShape* shape = &bullet_->emptyShape;
  if (rb->solids_.size() == 1 && IsIdentity(rb->solids_[0]->relPosition_, rb->solids_[0]->relRotation_)) {
    shape = rb->solids_[0]->shape_.get();
    RetireShape(std::move(rb->compound_));
  } else if (!rb->solids_.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rb->solids_.size()));
    for (Collider* c : rb->solids_) compound->addChildShape(ToBt(c->relPosition_, c->relRotation_), c->shape_.get());
    RetireShape(std::move(rb->compound_));
    rb->compound_ = std::move(compound);
    shape = rb->compound_.get();
  } else {
    RetireShape(std::move(rb->compound_));
  }
  body->setCollisionShape(shape);
  ApplyMotionParameters(rb);
  const bool dynamic = !rb->isKinematic_;
  int flags = kHasBody;
  if (dynamic) flags |= kDynamic;
  if (!rb->detectCollisions_ || rb->solids_.empty()) flags |= kNoContacts;
  bool listens = HasTriggerListener(rb->gameObject());
  for (const Collider* c : rb->solids_) listens = listens || HasTriggerListener(c->gameObject());
  if (listens) flags |= kListens;
  body->setUserIndex2(flags);
  body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  if (!rb->solids_.empty()) {
    body->setFriction(rb->solids_[0]->material_.dynamicFriction);
    body->setRestitution(rb->solids_[0]->material_.bounciness);
  }
  // A kinematic body without solids has nothing to do in the world; a dynamic one still falls.
  if (dynamic || !rb->solids_.empty()) {
    const BroadphaseFilter filter = FilterOf(layerMatrix_, body);
    bullet_->world->addRigidBody(body, filter.group, filter.mask);
    rb->inWorld_ = true;
    body->setGravity(dynamic && rb->useGravity_ ? ToBt(gravity_) : btVector3(0, 0, 0));
    bullet_->world->updateSingleAabb(body);
    body->activate(true);
    if (dynamic) {
      rb->dynamicSlot_ = static_cast<int>(dynamicBodies_.size());
      dynamicBodies_.push_back(rb);
    }
  }
  // The triggers riding on the body carry its kind in their flags.
  for (size_t i = 0; i < rb->triggers_.size(); ++i) {
    Collider* t = rb->triggers_[i];
    if (t->object_ && t->object_->getUserIndex2() != ContactFlagsOf(t)) {
      RemoveOwnObject(t);
      AddOwnObject(t);
    }
  }
}

// ---------------------------------------------------------------- retiring objects

void PhysicsWorld::Retire(std::unique_ptr<btCollisionObject> object) {
  if (!object) return;
  object->setUserIndex2(object->getUserIndex2() | kDead);
  if (!worldAlive) return;  // process exit: freed right here
  retired_.push_back(std::move(object));
}

void PhysicsWorld::RetireShape(std::unique_ptr<btCollisionShape> shape) {
  if (!shape) return;
  shape->setUserPointer(nullptr);
  if (!worldAlive) return;
  retiredShapes_.push_back(std::move(shape));
}

void PhysicsWorld::PurgeRetired() {
  if (retired_.size() > kRebuildThreshold &&
      retired_.size() * 4 > static_cast<size_t>(bullet_->world->getNumCollisionObjects())) {
    RebuildWorld();
  } else {
    for (auto& object : retired_)
      if (object->getBroadphaseHandle()) bullet_->world->removeCollisionObject(object.get());
    retired_.clear();
  }
  retiredShapes_.clear();
}

void PhysicsWorld::RebuildWorld() {
  auto old = std::move(bullet_);
  bullet_ = std::make_unique<BulletWorld>(&layerMatrix_);
  bullet_->world->setGravity(ToBt(gravity_));
  std::vector<btCollisionObject*> live;
  auto& objects = old->world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (!(objects[i]->getUserIndex2() & kDead)) live.push_back(objects[i]);
  ReleaseAllObjects(*old);
  old.reset();
  retired_.clear();
  for (btCollisionObject* o : live) {
    const BroadphaseFilter filter = FilterOf(layerMatrix_, o);  // also picks up changed layers
    if (btRigidBody* body = btRigidBody::upcast(o))
      bullet_->world->addRigidBody(body, filter.group, filter.mask);  // its own gravity is kept
    else
      bullet_->world->addCollisionObject(o, filter.group, filter.mask);
    bullet_->world->updateSingleAabb(o);
  }
  sensorBoxes_->Renumber(*bullet_->broadphase);
  sensors_->ProxiesRenewed();
}

bool PhysicsWorld::SceneIsBeingDestroyed() const { return SceneManager::Get().IsDestroyingScene(); }

// ---------------------------------------------------------------- stepping

void PhysicsWorld::ApplyPendingMoves() {
  for (Rigidbody* rb : movers_) {
    if (!rb) continue;
    rb->moveQueued_ = false;
    const glm::vec3 position = rb->hasMovePosition_ ? rb->movePosition_ : rb->transform()->position();
    const glm::quat rotation = rb->hasMoveRotation_ ? rb->moveRotation_ : rb->transform()->rotation();
    rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
    writingBody_ = rb;
    rb->transform()->SetPositionAndRotation(position, rotation);
    writingBody_ = nullptr;
    rb->lastPosition_ = position;
    rb->lastRotation_ = rotation;
    if (!rb->body_ || !rb->inWorld_) {
      // Out of the world (a kinematic body without solids): the triggers riding on it still
      // go where it went; its own components ignored the move as the body's.
      rb->poseStale_ = rb->body_ != nullptr;
      if (!rb->poseStale_) rb->SetListensToTransform(true);
      for (Collider* t : rb->triggers_) PlaceOwnObject(t);
      continue;
    }
    btRigidBody* body = rb->body_.get();
    const btTransform pose = ToBt(position, rotation);
    body->setWorldTransform(pose);
    // A kinematic body keeps its previous pose as the interpolation pose: Bullet derives
    // its speed from the two, so it pushes what it meets.
    if (!rb->isKinematic_) body->setInterpolationWorldTransform(pose);
    body->activate(true);
    bullet_->world->updateSingleAabb(body);
    for (Collider* t : rb->triggers_) PlaceOwnObject(t);
  }
  movers_.clear();
}

void PhysicsWorld::WriteBackPoses() {
  for (size_t i = 0; i < dynamicBodies_.size(); ++i) {
    Rigidbody* rb = dynamicBodies_[i];
    btRigidBody* body = rb->body_.get();
    if (!body->isActive()) continue;
    bullet_->world->updateSingleAabb(body);  // queries right after the step see it where it went
    const btTransform& pose = body->getWorldTransform();
    const glm::vec3 position = ToGlm(pose.getOrigin());
    const glm::quat rotation = ToGlm(pose.getRotation());
    if (SamePose(position, rotation, rb->lastPosition_, rb->lastRotation_)) continue;
    rb->lastPosition_ = position;
    rb->lastRotation_ = rotation;
    // The body's own components ignore this move; anything else listening hears it.
    writingBody_ = rb;
    rb->transform()->SetPositionAndRotation(position, rotation);
    writingBody_ = nullptr;
    for (Collider* t : rb->triggers_) PlaceOwnObject(t);
  }
}

void PhysicsWorld::Step() {
  SyncTransforms();
  ApplyPendingMoves();
  const float dt = Time::fixedDeltaTime;
  bullet_->dispatcher->triggerTests = 0;
  bullet_->world->stepSimulation(dt, 0, dt);  // no sub-steps: exactly one step of dt
  lastTriggerTests_ = bullet_->dispatcher->triggerTests;
  // On the poses the step saw, before dynamic bodies carry their triggers on.
  sensorKeys_.clear();
  if (!sensors_->empty()) sensors_->Touching(layerMatrix_, sensorKeys_);
  if (!sensorBoxes_->empty())
    sensorBoxes_->Touching(layerMatrix_, bullet_->dispatcher->getDispatcherFlags(), sensors_->partners(), sensorKeys_);
  WriteBackPoses();
  ++steps_;
  triggers_->Scan(*bullet_, layerMatrix_, sensorKeys_);
  triggers_->Deliver();
}

// ---------------------------------------------------------------- lookups

Collider* PhysicsWorld::SolidOf(const Rigidbody* body, int childIndex) {
  if (!body) return nullptr;
  if (childIndex >= 0 && childIndex < static_cast<int>(body->solids_.size()))
    return body->solids_[static_cast<size_t>(childIndex)];
  return body->solids_.size() == 1 ? body->solids_[0] : nullptr;
}

std::uint32_t PhysicsWorld::SolidLayerBits(const Rigidbody* body) { return body->solidLayerBits_; }

}  // namespace engine
