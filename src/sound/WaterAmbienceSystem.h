#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
class SoundService;
namespace Systems {

// The sound of the water: faint while it lies far below the player's runner, swelling as it
// rises toward the ground under it. Quiet again once the player is out or the match is over.
class WaterAmbienceSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr float kHearingRange = 8;   // water this far below the ground is at the floor level
  static constexpr float kFloorGain = 0.12f;  // the water far away
  static constexpr float kTopGain = 0.8f;     // the water at the runner's feet
  static constexpr float kAfterGain = 0.1f;   // the player out, or the match decided
  static constexpr float kSmoothing = 0.3f;   // seconds to follow a change

  // The ambience's gain for water `gap` units below the ground under the player.
  static float GainForGap(float gap);

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  float TargetGain();

  SoundService* _sound = nullptr;
  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _players = nullptr;
  engine::ecs::Filter* _races = nullptr;
};

}  // namespace Systems
}  // namespace Client
