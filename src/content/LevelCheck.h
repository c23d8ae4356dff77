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
