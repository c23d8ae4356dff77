#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
class MoneyService;
class SkinService;
namespace Systems {

// The badge on the start screen's hat button: shown while the balance buys a hat and some
// hat is still closed.
class UI_SkinButtonSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr int kBadgeChild = 2;  // the badge is this child of the hat button

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void SetBadgeActive(bool v) const;

  engine::ecs::Filter* _filter = nullptr;
  CanvasView* _canvasView = nullptr;
  MoneyService* _moneyService = nullptr;
  SkinService* _skinService = nullptr;
};

}  // namespace Systems
}  // namespace Client
