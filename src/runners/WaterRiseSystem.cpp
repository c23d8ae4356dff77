/*
 * Keeps the race clock and places the water at the height its schedule gives for that time. The
 * height is worked out afresh from the clock and the remembered start height, so no error adds up
 * over frames.
 */
#include "runners/WaterRiseSystem.h"

#include "engine/core/Time.h"
#include "frame/SceneData.h"
#include "match/GameSession.h"
#include "match/MatchComponents.h"
#include "runners/TransformExtension.h"
#include "runners/WaterView.h"

namespace Client::Systems {

void WaterRiseSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _session = in.Get<GameSession>();
  _races = &world->Filter<GameState>().End();
}

bool WaterRiseSystem::IsRaceRunning() {
  for (const engine::ecs::Entity e : *_races) {
    if (world->Get<GameState>(e).state == GameState::State::Run) return true;
  }
  return false;
}

void WaterRiseSystem::Run() {
  WaterView* water = _sceneData ? _sceneData->waterView : nullptr;
  if (!water || !IsRaceRunning()) return;
  if (!_started) {
    _started = true;
    _raceTime = 0;
    // Read once, before the first move: the schedule counts from this height, and reading it again
    // later would add the rise twice.
    _startHeight = water->Height();
  } else {
    _raceTime += engine::Time::deltaTime;
  }
  // Tested after the clock has advanced, so water released later goes straight to the height due
  // by then.
  if (_session && _session->waterStill) return;  // the race clock runs, the water stays put
  TransformExtension::SetPositionY(water->transform(), water->rise.HeightAt(_raceTime, _startHeight));
}

}  // namespace Client::Systems
