#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {
using namespace physics_internal;

namespace {

// Casts without an end are cut here (far beyond any level).
constexpr float kFarthest = 1e5f;
// Hits at the very start are colliders the query began inside: Bullet reports them with
// arbitrary normals, and the common engines skip them.
constexpr float kStartFraction = 1e-6f;

bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Which colliders a query sees.
struct QueryFilter {
  std::uint32_t mask;
  bool triggers;

  bool Object(const btBroadphaseProxy* proxy) const {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int flags = o->getUserIndex2();
    if (flags & kDead) return false;
    if (!triggers && (flags & kTrigger)) return false;
    return (LayerBitsOf(o) & mask) != 0;  // a compound's children are checked one by one
  }
  Collider* Accept(const btCollisionObject* o, int childIndex) const {
    Collider* c = ColliderOf(o, childIndex);
    if (!c || !((mask >> LayerOf(c)) & 1u)) return nullptr;
    if (!triggers && c->isTrigger()) return nullptr;
    return c;
  }
};

int ChildIndexOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, QueryFilter f) : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = filter.Accept(r.m_collisionObject, ChildIndexOf(r.m_localShapeInfo));
    if (!c || r.m_hitFraction <= kStartFraction) return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  QueryFilter filter;
  Collider* collider = nullptr;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestConvexResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    Collider* c = filter.Accept(r.m_hitCollisionObject, ChildIndexOf(r.m_localShapeInfo));
    if (!c || r.m_hitFraction <= kStartFraction) return m_closestHitFraction;
    collider = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  QueryFilter filter;
  Collider* collider = nullptr;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* p, QueryFilter f) : probe(p), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Object(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = filter.Accept(other, probeFirst ? index1 : index0);
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
  const btCollisionObject* probe;
  QueryFilter filter;
  std::vector<Collider*> found;
};

float CastLength(float maxDistance) {
  return std::isfinite(maxDistance) ? std::clamp(maxDistance, 0.0f, kFarthest) : kFarthest;
}

}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  const float length = CastLength(maxDistance);
  if (glm::dot(direction, direction) < 1e-12f || length <= 0) return false;
  PhysicsWorld& world = PhysicsWorld::Get();
  world.SyncTransforms();
  const glm::vec3 dir = glm::normalize(direction);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * length);
  RayCallback cb(from, to, {layerMask, HitsTriggers(triggers)});
  world.bullet().world->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  if (hit) {
    hit->point = ToGlm(cb.m_hitPointWorld);
    hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hit->distance = cb.m_closestHitFraction * length;
    hit->collider = cb.collider;
  }
  return true;
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit* hit,
                         float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  const float length = CastLength(maxDistance);
  if (glm::dot(direction, direction) < 1e-12f || length <= 0 || !(radius > 0)) return false;
  PhysicsWorld& world = PhysicsWorld::Get();
  world.SyncTransforms();
  const glm::vec3 dir = glm::normalize(direction);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  btSphereShape sphere(radius);
  SweepCallback cb(from.getOrigin(), to.getOrigin(), {layerMask, HitsTriggers(triggers)});
  world.bullet().world->convexSweepTest(&sphere, from, to, cb, 0);
  if (!cb.hasHit() || !cb.collider) return false;
  if (hit) {
    hit->point = ToGlm(cb.m_hitPointWorld);
    hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hit->distance = cb.m_closestHitFraction * length;
    hit->collider = cb.collider;
  }
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& position, float radius, std::uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  if (!(radius > 0)) return {};
  PhysicsWorld& world = PhysicsWorld::Get();
  world.SyncTransforms();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  OverlapCallback cb(&probe, {layerMask, HitsTriggers(triggers)});
  world.bullet().world->contactTest(&probe, cb);
  return cb.found;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return;
  auto& matrix = PhysicsWorld::Get().layerMatrix();
  const std::uint32_t before = matrix[layerA];
  if (ignore) {
    matrix[layerA] &= ~(1u << layerB);
    matrix[layerB] &= ~(1u << layerA);
  } else {
    matrix[layerA] |= 1u << layerB;
    matrix[layerB] |= 1u << layerA;
  }
  if (matrix[layerA] != before) PhysicsWorld::Get().LayerMatrixChanged();
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return !((PhysicsWorld::Get().layerMatrix()[layerA] >> layerB) & 1u);
}

std::uint32_t Physics::GetLayerCollisionMask(int layer) {
  if (layer < 0 || layer > 31) return 0;
  return PhysicsWorld::Get().layerMatrix()[layer];
}

glm::vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }

void Physics::SetGravity(const glm::vec3& g) { PhysicsWorld::Get().SetGravity(g); }

}  // namespace engine
