#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class GameSession;
class SceneData;
}

namespace Client::Systems {

// Raises the level's water by its schedule (WaterView::rise) while the race runs: the clock
// starts in the first frame in which the race state is Run, so the start screen and the
// lobby leave the water where the level put it, and it stops when the race is over.
class WaterRiseSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

  // Seconds since the race started (0 before it and in its first frame).
  float raceTime() const { return _raceTime; }

 private:
  bool IsRaceRunning();

  SceneData* _sceneData = nullptr;
  const GameSession* _session = nullptr;  // optional: its waterStill keeps the water down
  engine::ecs::Filter* _races = nullptr;  // GameState
  bool _started = false;
  float _raceTime = 0;
  float _startHeight = 0;
};

}  // namespace Client::Systems
