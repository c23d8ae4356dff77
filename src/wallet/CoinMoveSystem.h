#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/Systems.h"

namespace Client {
struct CoinMoverComponent;
}

namespace Client::Systems {

// Runs the reward flights: moves every coin in the air along the mover's curve, lands the
// coins whose clock reached 1 (a CoinMoverFinishEvent each) and starts the requested flights.
class CoinMoveSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // Every new coin object turns its forward axis to the world's back (-z), towards the viewer.
  static inline const glm::quat instantiateRotation = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
  // Radius of the disc around the start point in which each coin starts.
  static constexpr float kStartSpread = 0.5f;
  // Each coin's clock starts this much behind the previous one's.
  static constexpr float kCoinDelay = 0.025f;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void MoveCoins(CoinMoverComponent& mover, float dt);
  void StartFlights(CoinMoverComponent& mover);

  engine::ecs::Filter* _finishFilter = nullptr;
  engine::ecs::Filter* _moverFilter = nullptr;
  engine::ecs::Filter* _coinFilter = nullptr;
  engine::ecs::Filter* _requestFilter = nullptr;
};

}  // namespace Client::Systems
