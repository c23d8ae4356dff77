#pragma once
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"

namespace engine {
class Collider;
class NavAgent;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Client {

// Takes the root motion of the runner's animator and moves the body with it, in the
// direction the body faces; `moveType` says where the motion goes. Sits on the animator's
// object (the animator itself then moves nothing).
class CharacterAnimatorMove : public engine::Cloneable<CharacterAnimatorMove>, public engine::RootMotionReceiver {
 public:
  enum class MoveType : int { None = 0, CharacterCollider = 1, Transform = 2, Rigidbody = 3 };

  // The engine has no character controller: a body of that kind stays where it is (and says
  // so once in the log). Runner bodies use Rigidbody.
  engine::Collider* characterCollider = nullptr;
  engine::NavAgent* navAgent = nullptr;       // not used by the movement
  engine::Transform* rootTransform = nullptr; // moved when moveType is Transform
  engine::Animator* animator = nullptr;       // source of the root motion
  engine::Rigidbody* rb = nullptr;            // driven when moveType is Rigidbody
  float speedMultiplier = 1;                  // scales the root motion
  MoveType moveType = MoveType::None;

  void OnAnimatorMove(engine::Animator& source) override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  bool _reportedNoController = false;
};

}  // namespace Client
