#pragma once
#include <string>

#include "engine/ecs/Systems.h"
#include "engine/sdk/AnalyticsSdk.h"

namespace Client {
class GameSession;
class LeaderboardService;
struct LevelGroupConfig;
namespace Systems {
struct LevelState;

// Reports the start and the end of every match to the analytics service:
// - each GameFinishEvent becomes "level_finish" {level, levelName, pass, result, time, place,
//   length}, sent at once;
// - then each GameStartEvent becomes "level_start" {level, levelName, pass};
// - a match started but not finished when the level world goes (the game was closed or
//   stopped mid-match) becomes "level_abandon" {level, levelName, pass, length}.
// "level" is the stored level counter (0 for the first level of a new save), "levelName" the
// scene it maps to in the repeating level sequence and "pass" how many times the player has
// reached the sequence there (1 the first time through); "time" is the whole seconds since
// the start tap, "length" the same in seconds with their fraction, "place" the player's place
// (1 = first).
class AnalyticsSystem : public engine::ecs::System,
                        public engine::ecs::IRunSystem,
                        public engine::ecs::IDestroySystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;
  void Destroy() override;

 private:
  void ReportFinish(bool isWin);
  void ReportStart();
  // level, levelName and pass of the level the counter points at.
  engine::AnalyticsParams LevelParams() const;
  float MatchLength() const;
  // False (with one error line per level world) when something the reports need is missing.
  bool CanReport();

  engine::IAnalyticsReporter* _analytics = nullptr;
  LevelState* _levelState = nullptr;
  GameSession* _gameSession = nullptr;
  const LevelGroupConfig* _levelGroups = nullptr;
  const LeaderboardService* _leaderboard = nullptr;
  engine::ecs::Filter* _finishFilter = nullptr;
  engine::ecs::Filter* _startFilter = nullptr;
  bool _reportedMissing = false;
  bool _matchOpen = false;  // a start was reported and no finish yet
};

}  // namespace Systems
}  // namespace Client
