#pragma once
#include <vector>

#include "engine/ecs/Systems.h"
#include "frame/LevelSettings.h"

namespace engine {
class Transform;
}

namespace Client {
struct Character;
struct Config;
}  // namespace Client

namespace Client::Systems {

// Takes blocks off a runner's stack on request: from the top (Up) or the bottom (Down),
// scattering them as loose physical blocks or handing them to the requester, then re-lays
// the rest of the stack and sets the body to its new height.
class CharacterDelBoxSystem : public engine::ecs::System,
                              public engine::ecs::IInitSystem,
                              public engine::ecs::IRunSystem {
 public:
  static constexpr float kScatterImpulse = 6;

  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  void SelectBlocks(const engine::Transform* boxParent, StackSide side, int count);
  void Detach(const Character& character, engine::Transform* block, bool scatter);

  const Config* _config = nullptr;
  engine::ecs::Filter* _filter = nullptr;  // Character + CharacterDelBoxCmd
  std::vector<engine::Transform*> _selected;  // reused by every request
};

}  // namespace Client::Systems
