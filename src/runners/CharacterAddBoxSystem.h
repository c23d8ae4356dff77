#pragma once
#include "engine/ecs/Systems.h"

namespace engine {
class Transform;
}

namespace Client {
struct Character;
}

namespace Client::Systems {

// Puts the blocks a runner touched this frame into its stack: each free block becomes the
// next child under the body, the body rises by one block per block, the player feels one
// light tap, and a block from an authored place is scheduled to reappear there.
class CharacterAddBoxSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void ScheduleRespawn(const engine::Transform* block);
  void TakeBlock(const Character& character, engine::Transform* block, int slot);

  engine::ecs::Filter* _filter = nullptr;  // Character + CharacterAddBoxCmd
};

}  // namespace Client::Systems
