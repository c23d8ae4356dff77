#pragma once
// The flying-coin reward: the request, the mover that owns the flights, one record per coin
// in the air and the facts of arrival and of refreshed coin labels.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Client {

// A reward flight: `countCoins` coins fly from `position` to the counter of `id` and credit
// `amount` between them as they land (on an entity of its own; CoinMoveSystem handles it).
struct CoinsAddOfWorldCmd {
  enum class Space : std::int32_t {
    CameraCanvas = 0,  // `position` is a point of the interface, in canvas units
    World = 1,         // `position` is a point of the 3D level, projected through the cameras
  };

  Space space = Space::World;
  glm::vec3 position{0};
  std::int32_t amount = 0;      // coins credited in total
  std::int32_t countCoins = 0;  // coin sprites to fly; below 1 counts as 1
  std::int32_t id = 0;          // coin look and destination; only id 0 credits the balance

  // `position`, `amount` and `countCoins` keep what they held: every maker sets them.
  static void AutoReset(CoinsAddOfWorldCmd& c) {
    c.id = 0;
    c.space = Space::World;
  }
};

// The owner of every flight of the level (one entity, made by CoinMoveInitSystem). Its lists
// always exist, so a new component starts with them empty.
struct CoinMoverComponent {
  engine::Ref<engine::Transform> parent;                // parent of the flying coin objects
  std::vector<engine::Ref<engine::Transform>> prefabs;  // coin template, per id
  std::vector<engine::Ref<engine::Transform>> targetPositions;  // where the coins land, per id
  engine::AnimationCurve moveCurve;                     // flight time -> progress along the path
  engine::Ref<engine::Camera> uiCamera;                 // the interface's camera; none for a screen overlay
  engine::Ref<engine::Camera> mainCamera;               // the scene's main camera
};

// One coin in the air (on an entity of its own).
struct CoinMoveComponent {
  glm::vec2 targetPosition{0};  // end point, canvas units
  engine::Ref<engine::Transform> transform;  // the coin object
  std::int32_t amount = 0;      // this coin's share of the reward
  float time = 0;               // flight clock in seconds; the flight ends at 1
  glm::vec2 startPosition{0};   // start point, canvas units
  std::int32_t id = 0;          // the request's id
};

// A coin has landed (on an entity of its own; lives until CoinMoveSystem's next run).
struct CoinMoverFinishEvent {
  std::int32_t amount = 0;
  std::int32_t id = 0;
};

// One frame: the coin labels were rewritten with the balance.
struct CoinChangeEvent {};

}  // namespace Client
