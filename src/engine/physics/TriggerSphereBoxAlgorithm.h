#pragma once
// Internal to the physics module: the contact test of a sphere and a box when one of them is a
// trigger, worked out in closed form instead of by Bullet's iterative convex solver (GJK and,
// when they overlap, EPA). Runners' pick-up spheres meet thousands of block boxes, and this
// test is most of what their contacts cost.
//
// It reports what the convex solver reports, only exactly: the distance between the sphere and
// the box with its edges rounded by the box's margin (Bullet's box is the smaller core box
// grown by the margin), the normal and the touching point, through the same contact manifold,
// so trigger contacts begin and end as before. Pairs without a trigger keep Bullet's own test:
// the solver's contacts of solid bodies are not touched.
#include "engine/physics/BulletBridge.h"

namespace engine::physics_internal {

// The signed distance between a sphere and a box with rounded edges (negative when they
// overlap), the unit normal on the box pointing towards the sphere, and the point on the box's
// surface nearest to (or deepest under) the sphere's centre, all in world space.
struct SphereBoxContact {
  btScalar distance;
  btVector3 normalOnBox;
  btVector3 pointOnBox;
};
SphereBoxContact SphereBoxClosest(const btVector3& sphereCenter, btScalar radius, const btTransform& box,
                                  const btVector3& coreHalfExtents, btScalar margin);

// One step of the test: the touch of a sphere and a box (either first) goes into the pair's
// manifold through `result`, and the manifold's older points are brought up to date.
void SphereBoxTouch(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, btPersistentManifold* manifold,
                    btManifoldResult* result);

class TriggerSphereBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  TriggerSphereBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                            const btCollisionObjectWrapper* b);
  ~TriggerSphereBoxAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

  // Creates this test for sphere and box pairs with a trigger on either side, and Bullet's
  // own (`fallback`) for the others.
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(btCollisionAlgorithmCreateFunc* fallback) : fallback(fallback) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override;
    btCollisionAlgorithmCreateFunc* fallback;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
};

}  // namespace engine::physics_internal
