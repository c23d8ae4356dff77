#pragma once
// Internal to the physics module: the Bullet world and the filters that apply the module's
// rules (layer matrix, triggers, static pairs) to Bullet's pair handling.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/TriggerSphereBoxAlgorithm.h"

namespace engine::physics_internal {

using LayerMatrix = std::array<std::uint32_t, 32>;

// True when the layers of the two objects may meet under the matrix.
bool LayersMeet(const LayerMatrix& matrix, const btCollisionObject* a, const btCollisionObject* b);
// True when a pair of objects needs contacts at all: a trigger and something with a body, or a
// dynamic body and anything; never two parts of one body, never a dead object.
bool PairWanted(const btCollisionObject* a, const btCollisionObject* b);

// Decides per step which pairs Bullet processes: layer changes take effect at once, and
// trigger pairs are processed even when both sides sleep (static and resting kinematic
// colliders never wake up, but a trigger must still see them), though only once after
// either side last moved.
class FilteringDispatcher : public btCollisionDispatcher {
 public:
  FilteringDispatcher(btCollisionConfiguration* config, const LayerMatrix* matrix)
      : btCollisionDispatcher(config), matrix_(matrix) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

  int triggerTests = 0;  // trigger pairs run through the narrowphase since the counter was cleared

 private:
  const LayerMatrix* matrix_;
};

// Bullet's world, with the steps that visit every collision object each step narrowed to the
// bodies: tens of thousands of static colliders (free blocks, floors, triggers) are never
// active, kinematic or dynamic, so Bullet's loops over all objects only skip them, or give them
// the island tags they already hold. The bodies are visited in the order of the world's object
// array, as Bullet's loops visit them, so the broadphase and the solver see the same order and
// the simulation is the same.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);
  void updateAabbs() override;
  // The kinematic and dynamic bodies in the order of the object array (taken afresh with
  // `refresh`, else as last taken).
  const btAlignedObjectArray<btCollisionObject*>& BodiesInArrayOrder(bool refresh);
  // The kinematic and dynamic bodies in the world.
  const btAlignedObjectArray<btRigidBody*>& MovableBodies() const { return m_nonStaticRigidBodies; }

 protected:
  // Bodies change kind only out of the world (they are taken out and added again), so the
  // list of non-static bodies holds every kinematic one.
  void saveKinematicState(btScalar timeStep) override;
  // Bullet predicts every awake dynamic body's next pose here only to see whether it moves
  // farther than its continuous-collision threshold; a body without one gets its hit fraction
  // reset and nothing else, so its prediction is skipped.
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  btAlignedObjectArray<btCollisionObject*> ordered_;
};

// The Bullet objects of one simulation.
struct BulletWorld {
  explicit BulletWorld(const LayerMatrix* matrix);
  ~BulletWorld();

  // One for the process (SharedCollisionConfiguration): its pools of contact manifolds and
  // pair algorithms, several megabytes, are made once instead of at every rebuild.
  btDefaultCollisionConfiguration* config;
  std::unique_ptr<FilteringDispatcher> dispatcher;
  std::unique_ptr<TriggerSphereBoxAlgorithm::CreateFunc> sphereBoxTest;
  std::unique_ptr<TriggerSphereBoxAlgorithm::CreateFunc> boxSphereTest;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btOverlapFilterCallback> pairFilter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> world;
  btEmptyShape emptyShape;  // the shape of a body that has no solid collider
};

// The broadphase group of an object is the bit set of its colliders' layers and its mask the
// layers those meet, taken when it is added; the broadphase filter compares them without
// touching the components. Later checks read the layers live.
struct BroadphaseFilter {
  int group;
  int mask;
};
BroadphaseFilter FilterOf(const LayerMatrix& matrix, const btCollisionObject* object);

}  // namespace engine::physics_internal
