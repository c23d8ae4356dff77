#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The first thing a ray or a swept sphere met.
struct RaycastHit {
  glm::vec3 point{0};   // the contact point on the collider's surface
  glm::vec3 normal{0};  // the surface normal there, pointing back toward the query
  float distance = 0;   // how far the ray (or the sphere's centre) travelled
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

// Queries against the physics world and its global settings. Layers are 0 to 31 (the game
// object's `layer`); a layer mask has bit n set for layer n. Queries see every change that
// game code made before them (objects moved, created, enabled or disabled).
class Physics {
 public:
  static constexpr std::uint32_t kAllLayers = ~0u;
  static constexpr std::uint32_t kIgnoreRaycastLayer = 2;
  static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // A ray from `origin` along `direction`. Colliders that contain the origin are not hit.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
                      float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A sphere swept from `origin` along `direction`. Colliders that the sphere overlaps where
  // it starts are not hit.
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit* hit = nullptr,
                         float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider that touches or lies inside the sphere, each once.
  static std::vector<Collider*> OverlapSphere(const glm::vec3& position, float radius,
                                              std::uint32_t layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // The layer collision matrix: colliders of two ignoring layers neither touch nor trigger.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The layers that `layer` meets (its row of the matrix).
  static std::uint32_t GetLayerCollisionMask(int layer);

  // Sphere and box triggers on a sensor layer stay out of the broadphase: cheap wide sensors
  // that move every step, and crowds of boxes that lie still. They meet only sphere triggers,
  // of the layers the matrix lets them meet (a sensor box only those in the broadphase, not
  // sensor spheres), with the same trigger events as in the broadphase. Queries do not see
  // them. Colliders of other shapes, and solid ones, on the layer are treated as usual.
  static void SetSensorLayer(int layer, bool sensor = true);
  static bool IsSensorLayer(int layer);

  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);

  // What UseGlobal means for queries.
  static inline bool queriesHitTriggers = true;
};

}  // namespace engine
