#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"
#include "engine/physics/Physics.h"

namespace engine {
class Collider;
}

namespace Client {
class SceneData;
struct Character;
}  // namespace Client

namespace Client::Systems {

// Every frame, for each runner whose ground is watched: finds the ground under the body with
// a sphere probe (all runners' probes first, then what they found is acted on) and keeps the runner's vertical bookkeeping true to it. It records the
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
  // One runner's probe, cast before any runner is moved.
  struct Probe {
    engine::ecs::Entity entity = -1;
    glm::vec3 feet{0};
    bool found = false;
    engine::RaycastHit hit;
  };
  Probe Cast(engine::ecs::Entity e, const Character& character) const;
  // Keeps the runner's bookkeeping true to the ground its probe found.
  void Land(const Probe& probe, Character& character);
  // A stair step of its own just above the feet of a body that follows its agent.
  bool IsStepUp(engine::ecs::Entity e, const engine::Collider& ground, const glm::vec3& point, float rise) const;

  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _filter = nullptr;  // Character + Character_GroundCheck
  std::vector<Probe> _probes;              // this frame's, kept to reuse the storage
};

}  // namespace Client::Systems
