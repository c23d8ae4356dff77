/*
 * Fills a built stage's unset references from its own hierarchy, recollects its bridges on each
 * call and snaps its height to the block grid.
 */
#include "content/StageAuthoring.h"

#include <cmath>

#include "content/LevelData.h"
#include "engine/scene/GameObject.h"
#include "runners/StageBackWall.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageView.h"

namespace Client {

void ApplyStageAuthoringRules(StageView& stage) {
  engine::GameObject* root = stage.gameObject();
  if (!stage.blocksParent) stage.blocksParent = root->transform()->Find("Blocks");
  if (!stage.stageBackWall) stage.stageBackWall = root->GetComponentInChildren<StageBackWall>(true);
  stage.blockBridges = root->GetComponentsInChildren<View::StageBlockBridge>(true);
  const float y = root->transform()->position().y;
  // Halves round away from zero: an object 2.5 blocks up counts as 3.
  stage.height = std::round(y / LevelUnits::kBlockHeight) * LevelUnits::kBlockHeight;
}

}  // namespace Client
