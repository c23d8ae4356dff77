#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
class LeaderboardService;
struct FinalStatsScreen;
namespace View {
class FinalStatsScreen;
}
}  // namespace Client

namespace Client::Systems {

// The results screen: shows the player's place and the reward, lets the player collect it
// plainly (after an interstitial) or tripled (after a rewarded ad watched to the end), pays
// it as flying coins and, 2 s later, asks for the next level after a win or the same level
// after a loss.
class UI_FinalStatsScreenSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // The interstitial's sender name.
  static constexpr const char* interName = "finalScreen.next";
  static constexpr const char* kCoinWidget = "final.coin";
  static constexpr const char* kRewardedWidget = "final.rv";
  static constexpr const char* kRewardedSender = "final.rv";
  static constexpr int kRewardAdMultiplier = 3;
  // Seconds the paid coins fly before the level is left.
  static constexpr float kLeaveSeconds = 2;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void Open(FinalStatsScreen& screen, View::FinalStatsScreen* view);
  void TakeChoice(FinalStatsScreen& screen);
  void PayOnAdResults(FinalStatsScreen& screen, View::FinalStatsScreen* view);
  void Pay(FinalStatsScreen& screen, View::FinalStatsScreen* view, int amount);
  void Leave(engine::ecs::Entity e, const FinalStatsScreen& screen);

  CanvasView* _canvasView = nullptr;
  LeaderboardService* _leaderboardService = nullptr;
  engine::ecs::Filter* _screens = nullptr;              // FinalStatsScreen
  engine::ecs::Filter* _interstitialResults = nullptr;  // AdInterstitialResult
  engine::ecs::Filter* _rewardedResults = nullptr;      // AdRewardedResult
  engine::ecs::Filter* _clicks = nullptr;               // EcsUiClickEvent
};

}  // namespace Client::Systems
