#pragma once
#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
struct LevelGroupConfig;
class StagesService;
class StageView;
struct Character;
namespace Systems {
struct LevelState;
}
}  // namespace Client

namespace Client::Systems {

// The race at a glance: the level's number and group on the race screen, the player's block
// count beside its runner, and at the stair or ledge ahead the blocks it still needs. It also
// keeps the runners' name labels readable: hidden while a screen or popup covers the race,
// and the farther of two labels that meet on screen faded.
class UI_RaceHudSystem : public engine::ecs::System, public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  bool Racing() const;
  bool RaceOver() const;
  bool Covered() const;
  void ShowLevel();
  void UpdateBadges(bool racing);
  // The blocks the player still needs for the nearest way up from its stage, and where it
  // leads; false when none is near.
  bool NearestNeed(engine::ecs::Entity player, const Character& c, int& need, glm::vec3& at) const;
  void UpdateNameLabels(bool covered);

  CanvasView* _canvasView = nullptr;
  LevelGroupConfig* _levelGroupConfig = nullptr;
  LevelState* _levelState = nullptr;
  StagesService* _stagesService = nullptr;
  engine::ecs::Filter* _playerFilter = nullptr;
  engine::ecs::Filter* _characterFilter = nullptr;
  engine::ecs::Filter* _stateFilter = nullptr;
  engine::ecs::Filter* _finalFilter = nullptr;
};

}  // namespace Client::Systems
