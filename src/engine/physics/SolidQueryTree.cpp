#include "engine/physics/SolidQueryTree.h"

#include <utility>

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
                             const btVector3& aabbMax, RayVisitor& visit) {
  if (!tree_.m_root) return;
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    signs[i] = inverse[i] < 0;
  }
  auto enters = [&](const btDbvtNode* node, btScalar* enter) {
    const btVector3 bounds[2] = {node->volume.Mins() - aabbMax, node->volume.Maxs() - aabbMin};
    btScalar tmin = 1;
    if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, length)) return false;
    *enter = tmin;
    return true;
  };
  stack_.resize(0);
  btScalar enter;
  if (enters(tree_.m_root, &enter)) stack_.push_back({tree_.m_root, enter});
  // Depth first, the nearer child on top; a box entered beyond the reach holds nothing that
  // matters (every leaf carries slack, so a hit at exactly the reach is never skipped).
  while (stack_.size() > 0) {
    const Pending top = stack_[stack_.size() - 1];
    stack_.pop_back();
    if (top.enter > visit.Reach()) continue;
    if (top.node->isleaf()) {
      visit.Visit(top.node);
      continue;
    }
    Pending children[2];
    int count = 0;
    for (const btDbvtNode* child : top.node->childs)
      if (enters(child, &enter)) children[count++] = {child, enter};
    if (count == 2 && children[0].enter < children[1].enter) std::swap(children[0], children[1]);
    for (int i = 0; i < count; ++i) stack_.push_back(children[i]);
  }
}

}  // namespace engine::physics_internal
