#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SolidQueryTree.h"
#include "engine/physics/SphereBoxSweep.h"
#include "engine/scene/GameObject.h"

namespace engine {
using namespace physics_internal;

namespace {

// Casts that ignore triggers look at the bodies one by one up to this many; a world of more
// moving bodies is left to the broadphase.
constexpr int kMostBodiesLookedAt = 256;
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

// The box of a collider object or of a body made of one box, in the world; false for any
// other shape (compounds, spheres, capsules).
bool BoxOf(const btCollisionObject* o, OrientedBox* box) {
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const btTransform& pose = o->getWorldTransform();
  box->center = ToGlm(pose.getOrigin());
  box->rotation = ToGlm(pose.getRotation());
  box->halfExtents = ToGlm(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
  return true;
}

// A sphere cast: boxes are met exactly (SweepSphereBox), other shapes by Bullet's convex
// cast. The candidates come from the broadphase's tree, or, for casts that ignore triggers,
// from the static solids' tree and the bodies.
struct SphereSweep : btBroadphaseRayCallback, SolidQueryTree::RayVisitor {
  SphereSweep(const glm::vec3& origin, const glm::vec3& dir, float length, float radius, SweepCallback& cb)
      : origin(origin), dir(dir), length(length), sphere(radius), result(cb) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
    from = btTransform(btQuaternion::getIdentity(), ToBt(origin));
    to = btTransform(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  }

  bool process(const btBroadphaseProxy* proxy) override {
    return Test(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  void Visit(const btDbvtNode* leaf) override { Test(static_cast<btCollisionObject*>(leaf->data)); }
  float Reach() const override { return result.m_closestHitFraction * length; }

  // The bodies, each tested when its broadphase box, grown by the sphere, lies on the way.
  void VisitBodies(const btAlignedObjectArray<btRigidBody*>& bodies) {
    const btVector3 reach(sphere.getRadius(), sphere.getRadius(), sphere.getRadius());
    const btVector3 start = ToBt(origin);
    for (int i = 0; i < bodies.size(); ++i) {
      btRigidBody* body = bodies[i];
      const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
      if (!proxy || !result.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) continue;
      const btVector3 bounds[2] = {proxy->m_aabbMin - reach, proxy->m_aabbMax + reach};
      btScalar tmin = 1, lambdaMin = 0;
      if (!btRayAabb2(start, m_rayDirectionInverse, m_signs, bounds, tmin, lambdaMin, m_lambda_max)) continue;
      Test(body);
    }
  }

  bool Test(btCollisionObject* o) {
    if (result.m_closestHitFraction == 0) return false;
    if (!result.needsCollision(o->getBroadphaseHandle())) return true;
    OrientedBox box;
    if (!BoxOf(o, &box)) {
      otherShapes = true;
      btCollisionWorld::objectQuerySingle(&sphere, from, to, o, o->getCollisionShape(), o->getWorldTransform(), result, 0);
      return true;
    }
    SphereSweepHit hit;
    if (!SweepSphereBox(origin, dir, length, sphere.getRadius(), box, &hit)) return true;
    const float fraction = length > 0 ? hit.distance / length : 0;
    if (fraction > result.m_closestHitFraction || fraction <= kStartFraction) return true;
    if (fraction == result.m_closestHitFraction) {
      if (result.collider && result.filter.Accept(o, -1)) tie = true;
      return true;
    }
    Collider* c = result.filter.Accept(o, -1);
    if (!c) return true;
    tie = false;
    result.collider = c;
    result.m_closestHitFraction = fraction;
    result.m_hitCollisionObject = o;
    result.m_hitPointWorld = ToBt(hit.point);
    result.m_hitNormalWorld = ToBt(hit.normal);
    return true;
  }

  glm::vec3 origin, dir;
  float length;
  btSphereShape sphere;
  btTransform from, to;
  SweepCallback& result;
  // The nearest hit is shared by two colliders: the first met wins, and which is first
  // depends on the order of the walk.
  bool tie = false;
  bool otherShapes = false;  // a shape other than a box was cast against
};

// A ray's or a sweep's nearest accepted hit into `hit`; false when there is none.
template <typename Callback>
bool TakeHit(const Callback& cb, float length, RaycastHit* hit) {
  if (!cb.hasHit() || !cb.collider) return false;
  if (hit) {
    hit->point = ToGlm(cb.m_hitPointWorld);
    hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hit->distance = cb.m_closestHitFraction * length;
    hit->collider = cb.collider;
  }
  return true;
}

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
  return TakeHit(cb, length, hit);
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit* hit,
                         float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  const float length = CastLength(maxDistance);
  if (glm::dot(direction, direction) < 1e-12f || length <= 0 || !(radius > 0)) return false;
  PhysicsWorld& world = PhysicsWorld::Get();
  world.SyncTransforms();
  const glm::vec3 dir = glm::normalize(direction);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * length);
  const QueryFilter filter{layerMask, HitsTriggers(triggers)};
  // The trees are walked with the ray of the sphere's centre and boxes grown by the sphere.
  const btVector3 reach(radius, radius, radius);
  // A cast that ignores triggers looks at the static solids and the bodies only. Where that
  // cannot tell what the broadphase's walk would have met first (two colliders at the same
  // nearest distance, or shapes other than boxes) the broadphase is walked after all, so a
  // cast meets the same collider either way.
  const btAlignedObjectArray<btRigidBody*>& bodies = world.bullet().world->MovableBodies();
  if (!filter.triggers && bodies.size() <= kMostBodiesLookedAt) {
    SweepCallback cb(from, to, filter);
    SphereSweep sweep(origin, dir, length, radius, cb);
    world.staticSolids().RayWalk(from, ToBt(dir), length, -reach, reach, sweep);
    sweep.VisitBodies(bodies);
    if (!sweep.tie && !sweep.otherShapes) return TakeHit(cb, length, hit);
  }
  SweepCallback cb(from, to, filter);
  SphereSweep sweep(origin, dir, length, radius, cb);
  world.bullet().broadphase->rayTest(from, to, sweep, -reach, reach);
  return TakeHit(cb, length, hit);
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

void Physics::SetSensorLayer(int layer, bool sensor) {
  if (layer < 0 || layer > 31) return;
  PhysicsWorld& world = PhysicsWorld::Get();
  const std::uint32_t bit = 1u << layer;
  world.SetSensorLayers(sensor ? world.sensorLayers() | bit : world.sensorLayers() & ~bit);
}

bool Physics::IsSensorLayer(int layer) {
  return layer >= 0 && layer <= 31 && ((PhysicsWorld::Get().sensorLayers() >> layer) & 1u);
}

glm::vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }

void Physics::SetGravity(const glm::vec3& g) { PhysicsWorld::Get().SetGravity(g); }

}  // namespace engine
