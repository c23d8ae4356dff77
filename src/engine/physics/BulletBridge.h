#pragma once
// Internal to the physics module: conversions between glm and Bullet, and the tags the module
// puts on Bullet objects and shapes so that callbacks can find the colliders behind them.
#include <cstdint>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Collider;
class Rigidbody;

namespace physics_internal {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// userIndex of a Bullet object: what its user pointer points at.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// userIndex2 bits: how the object takes part in contacts (read by the collision filter).
enum ContactFlags : int {
  kTrigger = 1 << 0,     // a trigger collider's own object
  kHasBody = 1 << 1,     // a body, or a trigger riding on one
  kDynamic = 1 << 2,     // a dynamic body
  kNoContacts = 1 << 3,  // takes part in no contact (detectCollisions off, or a body without solids)
  kDead = 1 << 4,        // its component is gone; the object waits to be removed
  kListens = 1 << 5,     // a component that hears its trigger events: on the collider's object or its body's
};

// userIndex3: the id of the body the object belongs to (0 = none), so a body never meets
// the triggers that ride on it.

// The collider behind `object`; `childIndex` names the child when the object is a compound body.
Collider* ColliderOf(const btCollisionObject* object, int childIndex);
// The collider a shape was built for (null for compounds and placeholders).
inline Collider* ColliderOfShape(const btCollisionShape* shape) {
  return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}
// Layer of a collider's object, 0 to 31.
int LayerOf(const Collider* collider);
// Bit set of the layers of the colliders in an object (a compound body may hold several).
std::uint32_t LayerBitsOf(const btCollisionObject* object);

}  // namespace physics_internal
}  // namespace engine
