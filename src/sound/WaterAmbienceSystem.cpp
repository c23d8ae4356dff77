/*
 * Each run picks a target gain for the water loop from the match state and the player's height
 * above the water, and asks for a short fade toward it. The checks go from strongest to weakest:
 * no water, match over, player out, then the distance itself.
 */
#include "sound/WaterAmbienceSystem.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/scene/Transform.h"
#include "frame/SceneData.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/WaterView.h"
#include "sound/SoundService.h"

namespace Client::Systems {

float WaterAmbienceSystem::GainForGap(float gap) {
  // A gap of 4 gives nearness 0.5 and a gain of 0.12 + 0.68 * 0.5 = 0.46. Water above the ground
  // makes the gap negative, and the clamp keeps the gain at 0.8.
  const float nearness = std::clamp(1.0f - gap / kHearingRange, 0.0f, 1.0f);
  return kFloorGain + (kTopGain - kFloorGain) * nearness;
}

void WaterAmbienceSystem::Inject(const engine::ecs::Injector& in) {
  _sound = in.Get<SoundService>();
  _sceneData = in.Get<SceneData>();
  _players = &world->Filter<Character, Player>().End();
  _races = &world->Filter<GameState>().End();
}

void WaterAmbienceSystem::Run() {
  if (!_sound) return;
  engine::Audio::FadeLoop(_sound->waterLoop(), TargetGain(), kSmoothing);
}

float WaterAmbienceSystem::TargetGain() {
  const WaterView* water = _sceneData ? _sceneData->waterView : nullptr;
  if (!water) return 0;
  for (const engine::ecs::Entity e : *_races)
    if (world->Get<GameState>(e).state == GameState::State::GameOver) return kAfterGain;
  for (const engine::ecs::Entity e : *_players) {
    if (world->Has<DieFlag>(e)) return kAfterGain;
    const Character& player = world->Get<Character>(e);
    const CharacterView* view = player.view;
    // The ground under the runner: where its pick-up trigger sits, else the last ground point.
    const float ground = view && view->pickUpTransform ? view->pickUpTransform->position().y : player.prevGroundPosition.y;
    return GainForGap(ground - water->Height());
  }
  // No player to measure from: the water sounds as if far away.
  return kFloorGain;
}

}  // namespace Client::Systems
