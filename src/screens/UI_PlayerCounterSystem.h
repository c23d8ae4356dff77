#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
namespace Systems {

// While the runner counter is shown, writes the number of runners still in the race (the
// player included) to its label.
class UI_PlayerCounterSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _aliveFilter = nullptr;
  CanvasView* _canvasView = nullptr;
};

}  // namespace Systems
}  // namespace Client
