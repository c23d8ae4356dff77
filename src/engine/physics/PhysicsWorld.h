#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

class btCollisionObject;
class btCollisionShape;

namespace engine {

class Collider;
class Rigidbody;
class TriggerContacts;
namespace physics_internal {
struct BulletWorld;
class SolidQueryTree;
class SensorSpheres;
class SensorBoxes;
}

// The Bullet world behind the scene's colliders and bodies, and the one place that keeps the
// two in step:
// - components report what game code changed (enabled, disabled, moved, re-parented, resized);
//   the changes are applied together before the next query or step;
// - each physics step (a frame-loop hook after the behaviours' FixedUpdate) advances the
//   simulation by exactly the fixed step, writes the poses of moved dynamic bodies back to
//   their transforms and then delivers trigger enter and exit callbacks.
class PhysicsWorld {
 public:
  static PhysicsWorld& Get();
  // False before the first use and after the world was torn down at process exit.
  static bool Exists();

  // One physics step of Time::fixedDeltaTime.
  void Step();
  // Applies every change made by game code since the last step or query.
  void SyncTransforms();
  // Back to a fresh world: default gravity and layer matrix, no trigger contacts. Colliders and
  // bodies that still exist are put into the new world (tests call this between cases).
  void Reset();

  struct Stats {
    int staticColliders = 0;   // colliders without a body (triggers included)
    int triggers = 0;          // trigger colliders, with or without a body
    int dynamicBodies = 0;
    int kinematicBodies = 0;   // kinematic bodies in the world (those without colliders are left out)
    int sleepingBodies = 0;    // dynamic bodies asleep
    int sleepingKinematicBodies = 0;
    int pairs = 0;             // broadphase pairs
    int manifolds = 0;         // narrowphase contact manifolds
    int triggerContacts = 0;   // trigger pairs touching after the last step
    int triggerTests = 0;      // trigger pairs tested in the last step (pairs at rest are not)
    long long steps = 0;
  };
  Stats stats() const;

  // Internal to the physics module.
  physics_internal::BulletWorld& bullet() { return *bullet_; }
  physics_internal::SolidQueryTree& staticSolids() { return *staticSolids_; }
  const std::array<std::uint32_t, 32>& layerMatrix() const { return layerMatrix_; }
  std::array<std::uint32_t, 32>& layerMatrix() { return layerMatrix_; }
  const glm::vec3& gravity() const { return gravity_; }
  void SetGravity(const glm::vec3& g);
  void LayerMatrixChanged();
  std::uint32_t sensorLayers() const { return sensorLayers_; }
  void SetSensorLayers(std::uint32_t layers);
  static Collider* SolidOf(const Rigidbody* body, int childIndex);
  static std::uint32_t SolidLayerBits(const Rigidbody* body);
  Collider* FindCollider(std::uint32_t id) const;
  bool IsWritingBack(const Rigidbody* body) const { return body && body == writingBody_; }

  // Component reports (called by Collider and Rigidbody).
  enum Dirt : std::uint8_t {
    kDirtPose = 1,     // the transform moved
    kDirtShape = 2,    // a dimension or the scale changed
    kDirtAttach = 4,   // the collider must find its body again (also: trigger flag, enabling)
    kDirtBody = 8,     // a body's kind, mass, constraints or gravity changed
    kDirtCreate = 16,  // a body was enabled
  };
  void MarkDirty(Collider* c, std::uint8_t dirt);
  void MarkDirty(Rigidbody* rb, std::uint8_t dirt);
  void ColliderDisabled(Collider* c);
  void ColliderDestroyed(Collider* c);
  void BodyDisabled(Rigidbody* rb);
  void RegisterCollider(Collider* c);
  // A component's memory goes: what it still holds of the world is retired.
  void Forget(Collider* c);
  void Forget(Rigidbody* rb);
  void QueueMove(Rigidbody* rb);
  std::uint32_t NewColliderId() { return nextColliderId_++; }
  int NewBodyId() { return nextBodyId_++; }

 private:
  PhysicsWorld();
  ~PhysicsWorld();

  void SyncBody(Rigidbody* rb, std::uint8_t dirt);
  void SyncCollider(Collider* c, std::uint8_t dirt);
  void CreateBody(Rigidbody* rb);
  void AdoptColliders(Rigidbody* rb);
  void QueueRebuild(Rigidbody* rb);
  void Attach(Collider* c);
  std::string Unbuildable(const Collider* c) const;
  void Detach(Collider* c);
  void RebuildBody(Rigidbody* rb);
  void ApplyMotionParameters(Rigidbody* rb);
  void RemoveBodyFromWorld(Rigidbody* rb);
  int ContactFlagsOf(const Collider* c) const;
  void AddOwnObject(Collider* c);
  void RemoveOwnObject(Collider* c);
  void PlaceOwnObject(Collider* c);
  bool UpdateRelativePose(Collider* c);
  void TeleportBody(Rigidbody* rb);
  void TakeTransformPose(Rigidbody* rb);
  void ApplyPendingMoves();
  void WriteBackPoses();
  void EnsureShape(Collider* c);
  bool ChainChanged(const Collider* c) const;
  Rigidbody* FindBody(const Collider* c) const;
  void Retire(std::unique_ptr<btCollisionObject> object);
  void RetireShape(std::unique_ptr<btCollisionShape> shape);
  void PurgeRetired();
  void RebuildWorld();
  static void ReleaseAllObjects(physics_internal::BulletWorld& world);
  bool SceneIsBeingDestroyed() const;

  std::unique_ptr<physics_internal::BulletWorld> bullet_;
  std::unique_ptr<TriggerContacts> triggers_;
  std::unique_ptr<physics_internal::SolidQueryTree> staticSolids_;  // outlives world rebuilds
  std::unique_ptr<physics_internal::SensorSpheres> sensors_;
  std::unique_ptr<physics_internal::SensorBoxes> sensorBoxes_;
  std::uint32_t sensorLayers_ = 0;
  std::vector<std::uint64_t> sensorKeys_;
  std::array<std::uint32_t, 32> layerMatrix_;
  glm::vec3 gravity_{0, -9.81f, 0};
  std::vector<Collider*> dirtyColliders_;
  std::vector<Rigidbody*> dirtyBodies_;
  std::vector<Rigidbody*> bodiesToRebuild_;
  std::vector<Rigidbody*> dynamicBodies_;
  std::vector<Rigidbody*> movers_;  // bodies with a MovePosition or MoveRotation for the next step
  std::unordered_map<std::uint32_t, Collider*> colliders_;  // live colliders by id
  // Objects of components destroyed with a whole scene wait here, flagged dead, and leave the
  // world in one go (removing tens of thousands one by one costs seconds).
  std::vector<std::unique_ptr<btCollisionObject>> retired_;
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes_;
  Rigidbody* writingBody_ = nullptr;
  bool syncing_ = false;
  std::uint32_t nextColliderId_ = 1;
  int nextBodyId_ = 1;
  long long steps_ = 0;
  int lastTriggerTests_ = 0;
  int hookId_ = 0;

  friend class Collider;
  friend class Rigidbody;
};

}  // namespace engine
