#pragma once
#include <vector>

#include "engine/ecs/Systems.h"
#include "kestrum/List.h"

namespace Client {
class CanvasView;
class MoneyService;
class SceneData;
class SkinService;
struct UIHatScreen;
namespace Systems {

// The hat shop popup: opens it, sells a random closed hat for coins or for a rewarded ad,
// puts on an owned hat when its cell is tapped, keeps the cells' looks up to date and closes it.
// A completed rewarded ad of the shop unlocks its hat even when the shop was closed meanwhile.
class UI_HatScreenSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr int kHatPrice = 500;
  // Button clicks closer together than this (or this soon after opening) are ignored.
  static constexpr float kClickGuard = 0.3f;
  static constexpr const char* kRewardedSender = "hatPopup.buyAdRv";

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void Open(UIHatScreen& screen);
  void HandleButtonClicks(UIHatScreen& screen);
  void HandleCellClicks(UIHatScreen& screen);
  // Unlocks (and puts on) one hat per completed rewarded ad of the shop; true when any was.
  bool GrantRewardedHats();
  // Opens a random closed hat and asks to wear it; false when every hat was open already.
  bool UnlockRandomHat();
  void RefreshCells();
  void Close(engine::ecs::Entity e, UIHatScreen& screen);

  engine::ecs::Filter* _screenFilter = nullptr;
  engine::ecs::Filter* _clickFilter = nullptr;
  engine::ecs::Filter* _cellClickFilter = nullptr;
  engine::ecs::Filter* _rewardedFilter = nullptr;
  SkinService* _skinService = nullptr;
  MoneyService* _moneyService = nullptr;
  CanvasView* _canvasView = nullptr;
  SceneData* _sceneData = nullptr;
  Kestrum::List<int> _closedHats{16};
  // Clicks and ad results already taken this run: a second open shop does not take them again.
  std::vector<engine::ecs::Entity> _taken;
};

}  // namespace Systems
}  // namespace Client
