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

  // Calls `visit` on every leaf whose box, grown by -aabbMin / aabbMax, the segment from
  // `from` along `dir` (a unit vector) for `length` crosses.
  void RayWalk(const btVector3& from, const btVector3& dir, float length, const btVector3& aabbMin,
               const btVector3& aabbMax, btDbvt::ICollide& visit);

 private:
  static btDbvtVolume BoundsOf(const btCollisionObject* object);

  btDbvt tree_;
  btAlignedObjectArray<const btDbvtNode*> stack_;
  int count_ = 0;
};

}  // namespace engine::physics_internal
