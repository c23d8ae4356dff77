#include "engine/physics/SolidQueryTree.h"

namespace engine::physics_internal {

// The shape's bounds with the slack Bullet gives its own broadphase boxes: the tree only
// prunes, the exact test decides, and a touch right at a face must not be pruned away.
btDbvtVolume SolidQueryTree::BoundsOf(const btCollisionObject* object) {
  btVector3 lo, hi;
  object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
  const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  return btDbvtVolume::FromMM(lo - slack, hi + slack);
}

btDbvtNode* SolidQueryTree::Insert(btCollisionObject* object) {
  ++count_;
  return tree_.insert(BoundsOf(object), object);
}

void SolidQueryTree::Update(btDbvtNode* leaf) {
  btDbvtVolume bounds = BoundsOf(static_cast<const btCollisionObject*>(leaf->data));
  tree_.update(leaf, bounds);
}

void SolidQueryTree::Remove(btDbvtNode* leaf) {
  --count_;
  tree_.remove(leaf);
}

void SolidQueryTree::RayWalk(const btVector3& from, const btVector3& dir, float length, const btVector3& aabbMin,
                             const btVector3& aabbMax, btDbvt::ICollide& visit) {
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    signs[i] = inverse[i] < 0;
  }
  tree_.rayTestInternal(tree_.m_root, from, from + dir * length, inverse, signs, length, aabbMin, aabbMax, stack_,
                        visit);
}

}  // namespace engine::physics_internal
