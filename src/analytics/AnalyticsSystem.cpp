#include "analytics/AnalyticsSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "levels/LevelState.h"
#include "match/GameSession.h"
#include "match/MatchEvents.h"

namespace Client::Systems {

void AnalyticsSystem::Inject(const engine::ecs::Injector& in) {
  _analytics = in.Get<engine::IAnalyticsReporter>();
  _levelState = in.Get<LevelState>();
  _gameSession = in.Get<GameSession>();
  _finishFilter = &world->Filter<GameFinishEvent>().End();
  _startFilter = &world->Filter<GameStartEvent>().End();
}

void AnalyticsSystem::Run() {
  if (_finishFilter->Empty() && _startFilter->Empty()) return;
  if (!CanReport()) return;
  for (const engine::ecs::Entity e : *_finishFilter) ReportFinish(world->Get<GameFinishEvent>(e).isWin);
  for ([[maybe_unused]] const engine::ecs::Entity e : *_startFilter) ReportStart();  // one report per event
}

void AnalyticsSystem::ReportFinish(bool isWin) {
  // Whole seconds, cut toward zero: 59.9 s reports 59.
  const int seconds = static_cast<int>(engine::Time::time - _gameSession->startLevelTime);
  _analytics->ReportEvent("level_finish", {{"level", _levelState->currentLevel},
                                           {"result", std::string(isWin ? "win" : "lose")},
                                           {"time", seconds}});
  _analytics->SendBufferedEvents();  // a finished match is worth sending before the app may close
}

void AnalyticsSystem::ReportStart() { _analytics->ReportEvent("level_start", {{"level", _levelState->currentLevel}}); }

bool AnalyticsSystem::CanReport() {
  if (_analytics && _levelState && _gameSession) return true;
  if (!_reportedMissing) {
    _reportedMissing = true;
    engine::Log::Error("Analytics| match events not reported: the level world has no {}",
                       !_analytics ? "analytics service" : !_levelState ? "level state" : "game session");
  }
  return false;
}

}  // namespace Client::Systems
