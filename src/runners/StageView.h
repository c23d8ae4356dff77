#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Client {

class StageBackWall;
class StageTransitionPoint;
namespace View {
class StageBlockBridge;
}

// One floor of the tower, on the stage's root object; the stages are the children of
// SceneData::stagesParent, bottom first.
class StageView : public engine::Cloneable<StageView> {
 public:
  engine::Transform* blocksParent = nullptr;     // parent of the stage's free blocks
  float height = 0;                              // floor height, a multiple of one block
  StageBackWall* stageBackWall = nullptr;        // optional
  std::vector<View::StageBlockBridge*> blockBridges;      // the bridges leading up from here
  std::vector<StageTransitionPoint*> transitionPoints;    // filled when the level's pipeline initialises
  engine::ParticleSystem* playerDirectionFx = nullptr;    // optional direction hint

  // A runner whose feet are at `posY` is high enough for this stage.
  bool IsCanClimb(float posY) const { return posY >= height; }
  // The transition point whose start is nearest to `position` (the first of equals); null
  // without any.
  StageTransitionPoint* GetMeleeTransitionPoint(const glm::vec3& position) const;
  // Plays (`v`) or stops the direction hint, when there is one.
  void SetPlayerDirectionFxActive(bool v);
  // Shows (`v`) or hides the back wall, when there is one.
  void SetStageBackWallActive(bool v);
  // This stage is the top one (the last child of its parent).
  bool IsLast() const;
  // `other` lies below `current` in the tower.
  static bool IsPrevStage(const StageView* current, const StageView* other);

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
