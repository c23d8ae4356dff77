#pragma once
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "engine/scene/Transform.h"

namespace Client::MatchScore {

// One stage up outweighs any stack or body height within a stage.
inline constexpr int kStageWeight = 1000;
// A crown outranks any stage.
inline constexpr int kWinnerBonus = 10000;

// The position of the runner's stage among the stages (its child index under the stages
// parent); a runner that has not landed on any stage yet counts as on the bottom one.
inline int StageIndex(const Character& character) {
  const StageView* stage = character.stage.get();
  return stage ? stage->transform()->GetSiblingIndex() : 0;
}

// The outcome check's measure after the player is out: the stage, then the blocks carried.
inline int OutcomeScore(const Character& character) {
  return character.boxCount + kStageWeight * StageIndex(character);
}

// The ranking score at the end of a match: the crown, then the outcome check's own measure,
// so the place shown always agrees with the outcome (equal scores keep the runners' filter
// order, as the check keeps the first of equals).
inline int RankingScore(const Character& character) {
  return OutcomeScore(character) + (character.isWinner ? kWinnerBonus : 0);
}

}  // namespace Client::MatchScore
