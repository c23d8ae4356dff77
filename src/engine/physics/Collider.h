#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicMaterial.h"
#include "engine/scene/Component.h"

class btCollisionShape;
class btCollisionObject;
struct btDbvtNode;

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_internal {
class SensorSpheres;
class SensorBoxes;
}

// A shape on a scene object that takes part in physics while it is enabled and its object is
// active. A rigid body on the object or on a parent carries it (the colliders of a body form
// one compound body); without one it is static. A trigger pushes nothing and reports
// OnTriggerEnter / OnTriggerExit to the behaviours of its object and of the other side.
//
// Changes made through the setters reach the physics world before the next query or step.
class Collider : public Component {
 public:
  Collider();
  Collider(const Collider& other);  // copies the authored values, not the world state
  ~Collider() override;

  // Centre of the shape in the object's own space.
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  const PhysicMaterial& material() const { return material_; }
  void SetMaterial(const PhysicMaterial& material);

  // The rigid body that carries this collider (on its object or the nearest parent), or null
  // for a static collider or one that is not in the world.
  Rigidbody* attachedRigidbody() const;

  // Unique for the life of the process; trigger contacts are keyed by it.
  std::uint32_t id() const { return id_; }

  // The shape's centre and rotation in the world.
  glm::vec3 WorldCenter() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformChanged() override;
  void OnLayerChanged() override;
  void OnTriggerListenerAdded() override;

 protected:
  // Builds the Bullet shape for the given world scale of the object.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;
  // Subclasses call this when a dimension changed.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  friend class TriggerContacts;
  friend class physics_internal::SensorSpheres;
  friend class physics_internal::SensorBoxes;

  glm::vec3 center_{0};
  bool isTrigger_ = false;
  PhysicMaterial material_;

  // World state, owned by PhysicsWorld.
  std::uint32_t id_;
  bool wanted_ = false;  // between OnEnable and OnDisable
  std::uint8_t dirty_ = 0;
  int dirtySlot_ = -1;
  std::unique_ptr<btCollisionShape> shape_;
  glm::vec3 shapeScale_{1};
  std::unique_ptr<btCollisionObject> object_;  // own object: static colliders and all triggers
  btDbvtNode* queryLeaf_ = nullptr;           // its leaf among the static solids (not for triggers)
  // A sphere trigger on a sensor layer (out of the broadphase), or one that sensors may meet.
  enum SphereRole : std::uint8_t { kNoSphereRole, kSensorSphere, kPartnerSphere };
  SphereRole sphereRole_ = kNoSphereRole;
  int sphereSlot_ = -1;
  int boxSlot_ = -1;  // a box trigger on a sensor layer (out of the broadphase): its slot among them
  Rigidbody* body_ = nullptr;                 // attached body while in the world
  Ref<Rigidbody> reportBody_;                  // the body whose object hears this collider's trigger events
  int slot_ = -1;                              // index among the body's solids or triggers
  glm::vec3 relPosition_{0};                   // pose relative to the body (solids of a body)
  glm::quat relRotation_{1, 0, 0, 0};
  // Parents up to the body (or root) when attached, each with its serial: a transform made
  // later at a freed one's address has another (read without a weak handle's shared count).
  struct ChainLink {
    const Transform* transform;
    std::uint64_t serial;
  };
  std::vector<ChainLink> chain_;
  int appliedLayer_ = 0;
  bool refused_ = false;  // left out of the world: its size or place is beyond what Bullet holds
};

}  // namespace engine
