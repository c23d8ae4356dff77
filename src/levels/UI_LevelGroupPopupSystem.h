#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
struct LevelGroupConfig;
namespace Systems {
struct LevelState;

// Fills the level-group progress popup once when asked (at the level's start): the current
// and next group's icons and numbers and which cells the player has reached.
class UI_LevelGroupPopupSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // Group numbers count in runs of this many levels, whatever the configured group sizes.
  static constexpr int kLevelsPerGroupNumber = 9;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void Fill() const;

  engine::ecs::Filter* _filter = nullptr;
  CanvasView* _canvasView = nullptr;
  const LevelGroupConfig* _levelGroupConfig = nullptr;
  LevelState* _levelState = nullptr;
};

}  // namespace Systems
}  // namespace Client
