#pragma once
#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"

namespace engine {
class Collider;
}

namespace Client {
class SceneData;
struct Character;
}  // namespace Client

namespace Client::Systems {

// Every frame, for each runner whose ground is watched: finds the ground under the body with
// a sphere probe and keeps the runner's vertical bookkeeping true to it. It records the
// ground the stack stands on, announces a change of stage, keeps the pick-up trigger at
// ground level, drops the body when the ground falls away and, when the ground rises by more
// than one block (a ledge), cuts as many blocks off the bottom of the stack while the body
// keeps its height. A body moved by a navigation agent (an opponent) also steps up onto a
// stair step of its own just above its feet, as a walking runner would. It also removes runners
// marked for removal. (Their name labels face the camera through NicknameSystem.)
class Character_GroundCheck_System : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // The probe: a sphere dropped from above the feet.
  static constexpr float castRadius = 0.39f;
  static constexpr glm::vec3 castOffset{0, 0.8f, 0};
  static constexpr glm::vec3 castDirection{0, -1, 0};
  static constexpr float castLength = 100;
  // Ground this little above the feet still counts as under them.
  static constexpr float kFeetTolerance = 0.003f;
  // Absorbs float error before counting the blocks of a ledge (heights are whole blocks).
  static constexpr float kLedgeRounding = 0.01f;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void CheckGround(engine::ecs::Entity e, Character& character);
  // A stair step of its own just above the feet of a body that follows its agent.
  bool IsStepUp(engine::ecs::Entity e, const engine::Collider& ground, const glm::vec3& point, float rise) const;

  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _filter = nullptr;  // Character + Character_GroundCheck
};

}  // namespace Client::Systems
