/*
 * Answers position and order questions about one stage and switches its optional effects. Stage
 * order comes from the sibling indices of the transforms, not from `height`, so the stages have to
 * stay sorted under their common parent.
 */
#include "runners/StageView.h"

#include <limits>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "runners/StageBackWall.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageTransitionPoint.h"

namespace Client {

StageTransitionPoint* StageView::GetMeleeTransitionPoint(const glm::vec3& position) const {
  StageTransitionPoint* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (StageTransitionPoint* point : transitionPoints) {
    // A point without a start has no distance to measure, and a null entry is passed over the same
    // way.
    if (!point || !point->startPoint) continue;
    const float distance = glm::distance(point->startPoint->position(), position);
    if (distance < bestDistance) {  // strictly nearer: the first of equals stays
      bestDistance = distance;
      best = point;
    }
  }
  return best;
}

void StageView::SetPlayerDirectionFxActive(bool v) {
  if (!playerDirectionFx) return;
  if (v) {
    playerDirectionFx->Play();
  } else {
    playerDirectionFx->Stop();
  }
}

void StageView::SetStageBackWallActive(bool v) {
  if (stageBackWall) stageBackWall->gameObject()->SetActive(v);
}

bool StageView::IsLast() const {
  const engine::Transform* parent = transform()->parent();
  if (!parent) return true;  // a lone stage is the top one
  // Indices count from 0: of 5 stages the top one has index 4, and 4 + 1 equals the child count.
  return transform()->GetSiblingIndex() + 1 == parent->childCount();
}

bool StageView::IsPrevStage(const StageView* current, const StageView* other) {
  // Both stages must be non-null and share a parent, or the indices mean nothing together; a stage
  // is not below itself.
  return other->transform()->GetSiblingIndex() < current->transform()->GetSiblingIndex();
}

void StageView::OnCloned(const engine::CloneMap& map) {
  blocksParent = map.Remap(blocksParent);
  stageBackWall = map.Remap(stageBackWall);
  // The element is bound by reference, so the remapped pointer replaces the copied one inside the
  // vector.
  for (auto*& bridge : blockBridges) bridge = map.Remap(bridge);
  for (auto*& point : transitionPoints) point = map.Remap(point);
  playerDirectionFx = map.Remap(playerDirectionFx);
}

}  // namespace Client
