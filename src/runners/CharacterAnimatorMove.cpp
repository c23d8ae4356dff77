#include "runners/CharacterAnimatorMove.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Client {

void CharacterAnimatorMove::OnAnimatorMove(engine::Animator& source) {
  const engine::Animator& from = animator ? *animator : source;
  const glm::vec3 delta = from.deltaPosition() * speedMultiplier;
  switch (moveType) {
    case MoveType::Transform:
      if (rootTransform) rootTransform->SetPosition(rootTransform->position() + delta);
      break;
    case MoveType::Rigidbody: {
      // The animator updates once per rendered frame, so the motion of this update is spread
      // over the frame's time: the body then covers exactly the animation's distance.
      const float step = engine::Time::deltaTime;
      if (rb && step > 0) rb->SetVelocity(delta / step);
      break;
    }
    case MoveType::CharacterCollider:
      if (!_reportedNoController) {
        _reportedNoController = true;
        engine::Log::Error("CharacterAnimatorMove| no character controller, {} does not move",
                           gameObject() ? gameObject()->name : std::string("?"));
      }
      break;
    case MoveType::None:
      break;
  }
}

void CharacterAnimatorMove::OnCloned(const engine::CloneMap& map) {
  characterCollider = map.Remap(characterCollider);
  navAgent = map.Remap(navAgent);
  rootTransform = map.Remap(rootTransform);
  animator = map.Remap(animator);
  rb = map.Remap(rb);
  _reportedNoController = false;
}

}  // namespace Client
