#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
class MoneyService;
namespace Systems {

// Credits the coins that landed (id 0 only) and keeps every coin label equal to the balance;
// key 9 adds 100 coins for testing.
class CoinCollectSystem : public engine::ecs::System, public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  static constexpr int kTestCoins = 100;

  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  engine::ecs::Filter* _finishFilter = nullptr;
  CanvasView* _canvasView = nullptr;
  MoneyService* _moneyService = nullptr;
};

}  // namespace Systems
}  // namespace Client
