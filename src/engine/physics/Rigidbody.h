#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

enum class ForceMode {
  Force,           // mass x acceleration, over the next step
  Acceleration,    // acceleration over the next step, whatever the mass
  Impulse,         // velocity change = impulse / mass, at once
  VelocityChange,  // velocity change, at once, whatever the mass
};

// Axes a body may not move along or turn about (world axes), combinable with |.
enum RigidbodyConstraints : std::uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// A simulated body. Dynamic bodies are moved by the simulation (gravity, forces, contacts)
// and their poses are written back to the transform after each physics step; kinematic
// bodies are moved by their transform or by MovePosition / MoveRotation and push dynamic ones.
// The colliders on its object and on children without a body of their own move with it.
// Moving the transform from game code teleports the body at once.
class Rigidbody : public Cloneable<Rigidbody> {
 public:
  Rigidbody();
  Rigidbody(const Rigidbody& other);  // copies the authored values and velocities
  ~Rigidbody() override;

  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  float mass() const { return mass_; }
  void SetMass(float mass);
  // Linear and angular damping per second (0 = none).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  std::uint32_t constraints() const { return constraints_; }
  void SetConstraints(std::uint32_t constraints);
  // False: the body's colliders neither touch nor trigger anything (queries still see them).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);

  // World units per second; radians per second about the world axes.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: off the centre it also turns the body.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);

  // The body's pose (that of its transform). Setting it teleports the body at once, keeping
  // its velocity (the same as setting the transform).
  glm::vec3 position() const;
  glm::quat rotation() const;
  void SetPosition(const glm::vec3& position);
  void SetRotation(const glm::quat& rotation);
  // Moves the body to the pose during the next physics step; a kinematic body pushes what
  // is in the way as if it had moved there at the matching speed.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  // A resting body sleeps until something touches it or game code moves or pushes it.
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformChanged() override;
  void OnTriggerListenerAdded() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;

  // Applies mass, damping, constraints and gravity at once when the body is in the world.
  void MotionParametersChanged();

  bool isKinematic_ = false;
  bool useGravity_ = true;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  std::uint32_t constraints_ = kFreezeNone;
  bool detectCollisions_ = true;
  glm::vec3 velocity_{0};         // kept while the body is not in the world
  glm::vec3 angularVelocity_{0};

  // World state, owned by PhysicsWorld.
  int id_;
  bool wanted_ = false;
  std::uint8_t dirty_ = 0;
  int dirtySlot_ = -1;
  bool inWorld_ = false;
  bool needsRebuild_ = false;
  bool poseStale_ = false;  // moved while out of the world: its Bullet pose is set when it comes in
  int dynamicSlot_ = -1;  // index in the world's list of dynamic bodies
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<Collider*> solids_;    // in compound child order
  // The layers of the solids, as of the last rebuild (a solid that changes layer or leaves is
  // attached again, which rebuilds the body before anything is queried or stepped).
  std::uint32_t solidLayerBits_ = 0;
  std::vector<Collider*> triggers_;  // triggers that ride on this body
  bool moveQueued_ = false;
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  glm::vec3 movePosition_{0};
  glm::quat moveRotation_{1, 0, 0, 0};
  glm::vec3 lastPosition_{0};  // pose last given to or read from the simulation
  glm::quat lastRotation_{1, 0, 0, 0};
};

}  // namespace engine
