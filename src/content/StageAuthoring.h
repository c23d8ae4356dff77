#pragma once

namespace Client {

class StageView;

// The authoring rules of a stage, applied to a built stage as a level editor would apply
// them on every edit: an unset blocks parent becomes the child named "Blocks"; an unset
// back wall becomes the first StageBackWall among the stage's descendants (hidden ones
// too); the bridges are all bridge behaviours among its descendants, in hierarchy order;
// the height is the stage object's world y rounded to whole blocks.
void ApplyStageAuthoringRules(StageView& stage);

}  // namespace Client
