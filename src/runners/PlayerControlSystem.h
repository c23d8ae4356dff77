#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
class SkinService;
}  // namespace Client

namespace Client::Systems {

// Gives the player's runner its entity when the pipeline initialises, then steers it from
// the joystick every frame: the joystick turns the body and switches the run animation on,
// whose root motion carries the body forward. When the runner is eliminated the body sinks
// once and stops. Key 1 (a development shortcut) drops up to 32 blocks.
class PlayerControlSystem : public engine::ecs::System,
                            public engine::ecs::IInitSystem,
                            public engine::ecs::IRunSystem {
 public:
  // Squared joystick deflection below which the runner stands still (a length of about 0.141).
  static constexpr float kDeadZoneSqr = 0.02f;
  // How far and how fast an eliminated player's body sinks.
  static constexpr float kSinkDepth = 5;
  static constexpr float kSinkSeconds = 1;
  // Blocks dropped by the keyboard shortcut.
  static constexpr int kDropShortcutAmount = 32;

  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  void SinkBody(engine::ecs::Entity e);
  void DropBlocksOnShortcut();

  SceneData* _sceneData = nullptr;
  SkinService* _skinService = nullptr;
  engine::ecs::Filter* _players = nullptr;  // Player + Character + PlayerControl
};

}  // namespace Client::Systems
