#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CharacterView;
class CanvasView;
class LeaderboardService;
class SceneData;
struct GameState;
}  // namespace Client

namespace Client::Systems {

// The race and its end: starts the opponents, waits for the outcome, then stops every runner,
// asks for the ranking, reports the finish, holds a short moment on what decided the race
// (the crown's winner dancing with the camera close on it, or the player's runner sinking),
// puts the three best on the podium and, 2.5 s later, opens the results screen.
class GameStateSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // Seconds the podium is shown before the results screen opens.
  static constexpr float kPodiumSeconds = 2.5f;
  // Seconds of the moment between the outcome and the podium; 0 goes to the podium at once.
  static inline float momentSeconds = 1.6f;
  // The podium camera's priority: above every camera of the race.
  static constexpr int kGameOverCameraPriority = 11;
  // Base rewards of the results screen.
  static constexpr int kWinReward = 100;
  static constexpr int kFailReward = 10;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void StartRace(GameState& race);
  void WatchOutcome(GameState& race);
  void GameOver(GameState& race);
  // Game over, first frame: stop the race and show the podium scene.
  void StopRace(const GameState& race);
  // The moment: the camera closes in on the crown's winner, or stays on the sinking player,
  // and the race screen says what happened.
  void StartMoment(const GameState& race);
  // Shows the podium scene and hands the view to its camera.
  void ShowPodium();
  // Water that rose over the podium's foot would hide it: the podium and its camera rise.
  void LiftPodiumAboveWater() const;
  void WatchFromAboveWater(const CharacterView& body) const;
  // After the moment: the three best runners stand on the podium without their stacks.
  void PlaceOnPodium();
  void OpenResults(const GameState& race);

  CanvasView* _canvasView = nullptr;
  SceneData* _sceneData = nullptr;
  LeaderboardService* _leaderboardService = nullptr;
  engine::ecs::Filter* _races = nullptr;       // GameState
  engine::ecs::Filter* _wins = nullptr;        // GameWinCmd
  engine::ecs::Filter* _fails = nullptr;       // GameFailCmd
  engine::ecs::Filter* _characters = nullptr;  // Character
};

}  // namespace Client::Systems
