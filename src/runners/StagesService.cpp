/*
 * Finds the next stage by index and picks a block for an opponent from the direct children of a
 * stage's block parent. The stage list is only read here, and the block searches keep no state, so
 * each call sees the children as they are at that moment.
 */
#include "runners/StagesService.h"

#include <limits>

#include "engine/core/Random.h"
#include "engine/scene/Transform.h"
#include "runners/StageView.h"

namespace Client {

StageView* StagesService::GetStageNext(int id) const {
  // An id of -1 yields the bottom stage. With 4 stages, id 3 gives 4, which is out of range. A
  // valid index can still hold null.
  const int next = id + 1;
  if (next < 0 || next >= GetStagesCount()) return nullptr;
  return list[next];
}

engine::Transform* StagesService::GetBlockTransform(const StageView* stageView, const glm::vec3& point,
                                                    EnemyFindBlockType findBlockType) {
  if (!stageView) return nullptr;
  switch (findBlockType) {
    case EnemyFindBlockType::Random:
      return GetRandChild(stageView->blocksParent);
    case EnemyFindBlockType::Melee:
      return GetNearTransform(stageView->blocksParent, point);
  }
  return nullptr;
}

engine::Transform* StagesService::GetNearTransform(const engine::Transform* parent, const glm::vec3& point) {
  if (!parent) return nullptr;
  engine::Transform* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (engine::Transform* child : parent->children()) {
    const float distance = glm::distance(child->position(), point);
    if (distance < nearestDistance) {  // strictly nearer: ties go to the lowest index
      nearestDistance = distance;
      nearest = child;
    }
  }
  return nearest;
}

engine::Transform* StagesService::GetRandChild(const engine::Transform* parent) {
  // With no children there is no index to draw, so the empty case has to leave before the draw.
  if (!parent || parent->childCount() == 0) return nullptr;
  return parent->GetChild(engine::Random::Range(0, parent->childCount()));
}

}  // namespace Client
