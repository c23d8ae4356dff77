#include "analytics/AnalyticsSystem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelState.h"
#include "match/GameSession.h"
#include "match/LeaderboardService.h"
#include "match/MatchEvents.h"

namespace Client::Systems {

void AnalyticsSystem::Inject(const engine::ecs::Injector& in) {
  _analytics = in.Get<engine::IAnalyticsReporter>();
  _levelState = in.Get<LevelState>();
  _gameSession = in.Get<GameSession>();
  _levelGroups = in.Get<LevelGroupConfig>();
  _leaderboard = in.Get<LeaderboardService>();
  _finishFilter = &world->Filter<GameFinishEvent>().End();
  _startFilter = &world->Filter<GameStartEvent>().End();
}

void AnalyticsSystem::Run() {
  if (_finishFilter->Empty() && _startFilter->Empty()) return;
  if (!CanReport()) return;
  for (const engine::ecs::Entity e : *_finishFilter) ReportFinish(world->Get<GameFinishEvent>(e).isWin);
  for ([[maybe_unused]] const engine::ecs::Entity e : *_startFilter) ReportStart();  // one report per event
}

// The level world goes with its scene: after a finish that is the way to the next level;
// with a match still running it means the game is closing in the middle of it.
void AnalyticsSystem::Destroy() {
  if (!_matchOpen || !_analytics || !_levelState || !_gameSession) return;
  _matchOpen = false;
  engine::AnalyticsParams params = LevelParams();
  params.emplace_back("length", MatchLength());
  _analytics->ReportEvent("level_abandon", params);
  _analytics->SendBufferedEvents();
}

float AnalyticsSystem::MatchLength() const {
  // Rounded to milliseconds so the log reads 23.417, not 23.41699981689453.
  return std::round((engine::Time::time - _gameSession->startLevelTime) * 1000.0f) / 1000.0f;
}

void AnalyticsSystem::ReportFinish(bool isWin) {
  _matchOpen = false;
  // Whole seconds, cut toward zero: 59.9 s reports 59.
  const int seconds = static_cast<int>(engine::Time::time - _gameSession->startLevelTime);
  engine::AnalyticsParams params = LevelParams();
  params.emplace_back("result", std::string(isWin ? "win" : "lose"));
  params.emplace_back("time", seconds);
  // The ranking is made earlier in the frame in which the match is decided.
  if (_leaderboard && _leaderboard->isActualData) params.emplace_back("place", _leaderboard->playerPlaceId + 1);
  params.emplace_back("length", MatchLength());
  _analytics->ReportEvent("level_finish", params);
  _analytics->SendBufferedEvents();  // a finished match is worth sending before the app may close
}

void AnalyticsSystem::ReportStart() {
  _matchOpen = true;
  _analytics->ReportEvent("level_start", LevelParams());
}

engine::AnalyticsParams AnalyticsSystem::LevelParams() const {
  const int level = _levelState->currentLevel;
  engine::AnalyticsParams params{{"level", level}};
  const LevelGroupConfig* groups = _levelGroups;
  const int total = groups ? groups->TotalLevels() : 0;
  if (total > 0 && level >= 0) {
    int indexInGroup = 0;
    const LevelGroupConfig::Group& group = groups->GetGroupWithLevel(level, indexInGroup);
    if (indexInGroup >= 0 && indexInGroup < static_cast<int>(group.levels.size()))
      params.emplace_back("levelName", group.levels[static_cast<size_t>(indexInGroup)]);
    params.emplace_back("pass", level / total + 1);
  } else if (const engine::Scene* scene = engine::SceneManager::Get().ActiveScene()) {
    params.emplace_back("levelName", scene->name());  // no level list: the scene being played
  }
  return params;
}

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
