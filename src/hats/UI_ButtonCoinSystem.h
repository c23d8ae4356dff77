#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class AdService;
class MoneyService;
class SkinService;
struct UIButtonCoin;
namespace Systems {

// Greys out the styled buttons whose action is not available now (too few coins, every hat
// open, no rewarded ad ready) and restores their look when it is; the look changes only on
// a change of availability. Grey buttons stay tappable: their handlers check again.
class UI_ButtonCoinSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  bool IsEnabled(const UIButtonCoin& button, bool adReady) const;

  engine::ecs::Filter* _filter = nullptr;
  AdService* _adService = nullptr;
  MoneyService* _moneyService = nullptr;
  SkinService* _skinService = nullptr;
};

}  // namespace Systems
}  // namespace Client
