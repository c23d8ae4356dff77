#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "frame/LevelSettings.h"

namespace engine {
class Transform;
}

namespace Client {

class StageView;

// The level's stages, bottom first: index = child index under SceneData::stagesParent.
// One per level world, filled by StagesInitSystem.
class StagesService {
 public:
  std::vector<StageView*> list;

  bool IsStageLast(int id) const { return static_cast<int>(list.size()) == id + 1; }
  int GetStagesCount() const { return static_cast<int>(list.size()); }
  // The stage above `id`, or null when `id` is the top one (or out of range).
  StageView* GetStageNext(int id) const;
  // A block of the stage for an opponent to fetch: Random draws one, Melee takes the one
  // nearest to `point` (the first of equals); null without blocks or for other values.
  static engine::Transform* GetBlockTransform(const StageView* stageView, const glm::vec3& point,
                                              EnemyFindBlockType findBlockType);

 private:
  static engine::Transform* GetNearTransform(const engine::Transform* parent, const glm::vec3& point);
  static engine::Transform* GetRandChild(const engine::Transform* parent);
};

}  // namespace Client
