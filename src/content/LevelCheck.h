#pragma once
#include <set>
#include <string>

#include "ads/AdConfig.h"
#include "content/ContentIssue.h"
#include "content/LevelData.h"
#include "frame/Config.h"
#include "hats/HatConfig.h"
#include "levels/LevelGroupConfig.h"

namespace Client {

// The rules that the game's systems take for granted of the level content and never check
// while running: a level that passes them cannot make a system index out of range, wait
// forever for a stage without a way up, or put fewer than three runners on the podium.
namespace LevelCheck {

// What the engine can hold: a level beyond these is refused before anything is built, so
// that building it, its physics and its navigation stay within bounded time and memory.
namespace Limits {
inline constexpr size_t kStages = 64;
inline constexpr size_t kWalls = 500;             // in the whole level
inline constexpr size_t kBridgesPerStage = 8;
inline constexpr int kSteps = 2000;               // stair steps in the whole level
inline constexpr size_t kClimbingPointsPerStage = 16;
inline constexpr long long kBlocks = 3000;        // free blocks in the whole level
inline constexpr size_t kOpponents = 100;
inline constexpr size_t kPodiumPoints = 128;
inline constexpr size_t kWaterKeys = 256;
inline constexpr float kFloorArea = 100000;       // all floors together, square units
inline constexpr float kSpan = 600;               // the level's extent along x and along z
inline constexpr float kTowerHeight = 400;        // from the tower's foot to the highest top
}  // namespace Limits

// A level's own rules, and with `config` (when given) the rules it shares with Config:
// enough nicknames for its opponents.
ContentIssues CheckLevel(const LevelData& level, const Config* config);
// At least one opponent colour; nicknames neither empty nor repeated.
ContentIssues CheckConfig(const Config& config);
// At least one group with a level; every level name one of `levelNames`.
ContentIssues CheckLevelGroups(const LevelGroupConfig& groups, const std::set<std::string>& levelNames);
// At least one hat; every hat with a name, a picture and a model the game can draw.
ContentIssues CheckHats(const HatConfig& hats);
// Unit ids present for each platform on which ads are switched on.
ContentIssues CheckAds(const AdConfig& ads);

}  // namespace LevelCheck
}  // namespace Client
