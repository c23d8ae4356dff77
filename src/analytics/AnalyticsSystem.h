#pragma once
#include "engine/ecs/Systems.h"

namespace engine {
class IAnalyticsReporter;
}

namespace Client {
class GameSession;
namespace Systems {
struct LevelState;

// Reports the start and the finish of every match to the analytics service: each
// GameFinishEvent becomes "level_finish" {level, result, time} sent at once, then each
// GameStartEvent becomes "level_start" {level}. The level is the stored level counter
// (0 for the first level of a new save); the time is the whole seconds since the start tap.
class AnalyticsSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void ReportFinish(bool isWin);
  void ReportStart();
  // False (with one error line per level world) when something the reports need is missing.
  bool CanReport();

  engine::IAnalyticsReporter* _analytics = nullptr;
  LevelState* _levelState = nullptr;
  GameSession* _gameSession = nullptr;
  engine::ecs::Filter* _finishFilter = nullptr;
  engine::ecs::Filter* _startFilter = nullptr;
  bool _reportedMissing = false;
};

}  // namespace Systems
}  // namespace Client
