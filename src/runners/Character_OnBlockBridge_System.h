#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
struct Character;
struct Character_OnBlockBridge;
struct StageBlockBridge;
}  // namespace Client

namespace Client::Systems {

// Walking up a bridge: each step a runner reaches costs one block from the bottom of its
// stack, laid on that step (in the next frame, once the block has come off the stack);
// steps it paid for earlier are free; a runner without blocks meets the bridge's wall.
// At most one step per runner per frame.
class Character_OnBlockBridge_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void PlaceRequestedBlocks(engine::ecs::Entity runner, Character_OnBlockBridge& onBridge, StageBlockBridge& bridge);
  void Step(engine::ecs::Entity runner, const Character& character, Character_OnBlockBridge& onBridge,
            StageBlockBridge& bridge);

  engine::ecs::Filter* _runners = nullptr;  // Character + Character_OnBlockBridge
};

}  // namespace Client::Systems
