#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/Entity.h"
#include "engine/scene/Component.h"
#include "frame/LevelSettings.h"

namespace engine {
class Animator;
class CapsuleCollider;
class MeshRenderer;
class NavAgent;
class ParticleSystem;
class Rigidbody;
class TextLabel;
class Transform;
namespace ecs {
class World;
}
}  // namespace engine

namespace Client {

class CharacterAnimatorMove;

// The body of a runner (the player's and every opponent's): references to its parts and the
// small operations through which the systems move it. It decides nothing by itself.
class CharacterView : public engine::Cloneable<CharacterView> {
 public:
  // How Move and SetPositionY reach the body.
  enum class MoveUpType : int { CharacterCollider = 0, Transform = 1, Rigidbody = 2 };

  // Height of one block (world units): stacks, stage floors, ledges and bridge steps count in it.
  static constexpr float boxSizeY = 0.3f;

  engine::Animator* animator = nullptr;           // parameters: bool "run", trigger "dance"
  engine::Transform* boxParent = nullptr;         // parent of the carried blocks, at the feet
  engine::NavAgent* navAgent = nullptr;           // the opponents' path follower
  engine::Transform* pickUpTransform = nullptr;   // carries the pick-up trigger, kept at ground level
  CharacterAnimatorMove* animatorMove = nullptr;  // the root-motion mover of this body
  MoveUpType moveUpType = MoveUpType::Transform;
  engine::Transform* nicknameTransform = nullptr; // the name label
  engine::TextLabel* nicknameLabel = nullptr;
  engine::CapsuleCollider* blocksCollider = nullptr;  // covers the stack; optional
  engine::Rigidbody* rb = nullptr;
  engine::MeshRenderer* meshRenderer = nullptr;   // optional
  engine::Transform* hatsParent = nullptr;        // one child per hat, only the worn one active
  engine::ParticleSystem* collisionFx = nullptr;  // played when this runner is in a collision
  engine::ParticleSystem* addBlockFx = nullptr;   // played when it picks up blocks; optional
  engine::ParticleSystem* splashFx = nullptr;     // played where it goes under the water; optional
  MaterialAsset colorBlockMaterial;               // the player's block colour
  engine::ecs::PackedEntity ecsEntity;            // the runner's entity (write it with SetEntity)
  engine::ecs::World* ecsWorld = nullptr;         // the world of ecsEntity (write it with SetEntity)

  // Records the runner's entity: scene behaviours (trigger views) reach it through here.
  void SetEntity(engine::ecs::World& world, int entity);
  // The runner's entity while it is alive in ecsWorld, else -1.
  int GetEntity() const;

  // Rigidbody: the body's velocity becomes `delta`. Transform: `delta` is added to the
  // position. CharacterCollider: nothing.
  void Move(const glm::vec3& delta);
  // Brings the body to height `y`: Rigidbody jumps there at once (velocity untouched),
  // otherwise through Move.
  void SetPositionY(float y);
  // After `delay` seconds the body's object becomes active (`v`) or inactive.
  void SetActive(float delay, bool v);
  // The body's renderer shows `material` (nothing without a renderer).
  void SetMaterial(const MaterialAsset& material);
  // The stack collider covers the body and `blocksCount` blocks under it.
  void SetBlockColliderSize(int blocksCount);
  // Stops the run animation.
  void ResetAnimatorPrms();
  // Moves the body over the agent's point, keeping its height.
  void SetPositionOfNavAgent(const glm::vec3& position);
  // The turn about the vertical axis that looks from `position` toward `point`.
  static glm::quat GetLookRotation(const glm::vec3& position, const glm::vec3& point);

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
