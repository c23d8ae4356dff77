#pragma once
#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"

namespace Client {
class SoundService;
namespace Systems {

// Plays the level's sound requests: every SoundCmd whose delay has passed, and the sounds of
// facts the game raises anyway (a tap on a button, the match's outcome, a coin landing).
// Sounds from a point of the level fade with their distance from the player. Each handled
// request is counted in the SoundService, heard or not. Runs late in the update pipeline, so
// it sees every request of the frame.
class SoundPlaySystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr float kStingDelay = 0.4f;  // the sting follows the crown's sparkle
  static constexpr float kFullVolumeDistance = 5;  // closer than this: as loud as it gets
  static constexpr float kSilentDistance = 30;     // farther than this: not heard

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

  // The share of its loudness a sound at `distance` from the player keeps.
  static float DistanceGain(float distance);

 private:
  void RequestEventSounds();
  void PlayDueRequests();
  float Attenuation(const glm::vec3& position);

  SoundService* _sound = nullptr;
  engine::ecs::Filter* _requests = nullptr;
  engine::ecs::Filter* _finishes = nullptr;
  engine::ecs::Filter* _clicks = nullptr;
  engine::ecs::Filter* _cellClicks = nullptr;
  engine::ecs::Filter* _coinLandings = nullptr;
  engine::ecs::Filter* _players = nullptr;
  float _sinceLastCoin = 1e9f;
  int _coinStreak = 0;
};

}  // namespace Systems
}  // namespace Client
