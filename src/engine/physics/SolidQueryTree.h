#pragma once
// Internal to the physics module: the static solid colliders (own objects that are neither
// triggers nor part of a body) in a bounding-volume tree of their own. Queries that ignore
// triggers walk it instead of the broadphase's trees, where tens of thousands of trigger
// blocks lie in the way of a short downward probe to a handful of floors.
#include "engine/physics/BulletBridge.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

namespace engine::physics_internal {

class SolidQueryTree {
 public:
  SolidQueryTree() = default;
  SolidQueryTree(const SolidQueryTree&) = delete;
  SolidQueryTree& operator=(const SolidQueryTree&) = delete;

  // The leaf of `object` at its shape's bounds in its current pose.
  btDbvtNode* Insert(btCollisionObject* object);
  // The object moved or changed shape.
  void Update(btDbvtNode* leaf);
  void Remove(btDbvtNode* leaf);
  int size() const { return count_; }

  // What a walk along a ray reports to: the leaves met, nearest boxes first, and how far
  // along the ray anything can still matter (a box entered beyond it is skipped).
  struct RayVisitor {
    virtual ~RayVisitor() = default;
    virtual float Reach() const = 0;
    virtual void Visit(const btDbvtNode* leaf) = 0;
  };
  // Visits every leaf whose box, grown by -aabbMin / aabbMax, the segment from `from` along
  // `dir` (a unit vector) for `length` crosses no farther than the visitor's reach.
  void RayWalk(const btVector3& from, const btVector3& dir, float length, const btVector3& aabbMin,
               const btVector3& aabbMax, RayVisitor& visit);

 private:
  static btDbvtVolume BoundsOf(const btCollisionObject* object);

  btDbvt tree_;
  struct Pending {
    const btDbvtNode* node;
    btScalar enter;  // where the ray enters its grown box
  };
  btAlignedObjectArray<Pending> stack_;
  int count_ = 0;
};

}  // namespace engine::physics_internal
