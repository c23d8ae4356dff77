/*
 * Finds the touch of a sphere and a box in closed form and feeds it to Bullet's contact manifold.
 * The dispatcher asks CreateFunc for an algorithm per pair; pairs with a trigger get this one,
 * which owns one manifold for its lifetime. Each step processCollision passes that manifold to
 * SphereBoxTouch, which sorts out which shape is the sphere, calls SphereBoxClosest for the
 * geometry and reports through the result object.
 */
#include "engine/physics/TriggerSphereBoxAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cmath>

namespace engine::physics_internal {

SphereBoxContact SphereBoxClosest(const btVector3& sphereCenter, btScalar radius, const btTransform& box,
                                  const btVector3& coreHalfExtents, btScalar margin) {
  // Clamping the centre to the core box gives its nearest core point, so a non-zero remainder
  // means the centre is outside.
  const btMatrix3x3& basis = box.getBasis();
  const btVector3 local = box.invXform(sphereCenter);  // the centre in the box's own space
  btVector3 clamped;
  for (int axis = 0; axis < 3; ++axis)
    clamped[axis] = btClamped(local[axis], -coreHalfExtents[axis], coreHalfExtents[axis]);
  const btVector3 outward = local - clamped;
  const btScalar outside = outward.length();
  SphereBoxContact contact;
  if (outside > 0) {
    // Outside the core box: towards the nearest point of the core, rounded by the margin.
    const btVector3 normal = outward / outside;
    // With the centre 2 from the core, margin 0.04 and radius 0.5, the distance is 1.46.
    contact.distance = outside - margin - radius;
    contact.normalOnBox = basis * normal;
    contact.pointOnBox = box(clamped + normal * margin);
    return contact;
  }
  // The centre lies inside the core box: out through the nearest face.
  int face = 0;
  // Depth is the way out through the nearest face; on a tie the lower axis stays chosen.
  btScalar depth = coreHalfExtents[0] - std::abs(local[0]);
  for (int axis = 1; axis < 3; ++axis) {
    const btScalar d = coreHalfExtents[axis] - std::abs(local[axis]);
    if (d < depth) {
      depth = d;
      face = axis;
    }
  }
  btVector3 normal(0, 0, 0);
  // A centre exactly on the middle plane goes out the positive side, so the normal is never zero.
  normal[face] = local[face] < 0 ? -1 : 1;
  btVector3 onFace = local;
  onFace[face] = normal[face] * (coreHalfExtents[face] + margin);
  // Meets the outside case without a jump: at the core's surface both give -margin - radius.
  contact.distance = -depth - margin - radius;
  contact.normalOnBox = basis * normal;
  contact.pointOnBox = box(onFace);
  return contact;
}

TriggerSphereBoxAlgorithm::TriggerSphereBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                                     const btCollisionObjectWrapper* a,
                                                     const btCollisionObjectWrapper* b)
    : btActivatingCollisionAlgorithm(ci, a, b) {
  // Taken once and kept between steps, so contact points persist; the destructor gives it back to
  // the dispatcher.
  manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
}

TriggerSphereBoxAlgorithm::~TriggerSphereBoxAlgorithm() {
  if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void SphereBoxTouch(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btPersistentManifold* manifold,
                    btManifoldResult* result) {
  // Must come before any point is added, since the result writes into the manifold set here.
  result->setPersistentManifold(manifold);
  // With the box first, the sphere is the second shape, so the normal is flipped and the point
  // moves along it to the sphere's surface: a box point at x = 1 with normal +x and distance 0.25
  // becomes x = 1.25.
  const bool sphereFirst = a->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  const btCollisionObjectWrapper* sphereWrap = sphereFirst ? a : b;
  const btCollisionObjectWrapper* boxWrap = sphereFirst ? b : a;
  const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
  const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
  const SphereBoxContact c = SphereBoxClosest(sphereWrap->getWorldTransform().getOrigin(), sphere->getRadius(),
                                              boxWrap->getWorldTransform(), box->getHalfExtentsWithoutMargin(),
                                              box->getMargin());
  // As the convex solver: a point only within the manifold's reach (the result drops the
  // farther ones anyway), then the kept points are brought up to date.
  if (c.distance < manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
    // The result wants the normal on the second shape and the point on it.
    if (sphereFirst)
      result->addContactPoint(c.normalOnBox, c.pointOnBox, c.distance);
    else
      result->addContactPoint(-c.normalOnBox, c.pointOnBox + c.normalOnBox * c.distance, c.distance);
  }
  // Runs even when no point was added, so that old points are dropped once the shapes part.
  result->refreshContactPoints();
}

void TriggerSphereBoxAlgorithm::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                                 const btDispatcherInfo&, btManifoldResult* result) {
  if (manifold_) SphereBoxTouch(a, b, manifold_, result);
}

btCollisionAlgorithm* TriggerSphereBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
  // The flags are joined, so a trigger on either side is enough.
  const int flags = a->getCollisionObject()->getUserIndex2() | b->getCollisionObject()->getUserIndex2();
  if (!(flags & kTrigger)) return fallback->CreateCollisionAlgorithm(ci, a, b);
  // Built in the dispatcher's own memory, because Bullet destroys the algorithm and frees that
  // memory through the dispatcher.
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerSphereBoxAlgorithm));
  return new (memory) TriggerSphereBoxAlgorithm(ci, a, b);
}

}  // namespace engine::physics_internal
