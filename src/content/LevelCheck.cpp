#include "content/LevelCheck.h"

#include <cmath>
#include <map>

#include <fmt/format.h>

#include "content/HatLook.h"
#include "content/JsonReader.h"
#include "content/LevelGeometry.h"
#include "opponents/Enemy_AiBridge_System.h"

namespace Client::LevelCheck {
namespace {

using namespace LevelUnits;
namespace Geo = LevelGeometry;

constexpr float kEdgeTolerance = 0.05f;  // a stair's top may end on the next floor's edge

std::string Num(float v) { return fmt::format("{}", std::round(v * 1000) / 1000); }
std::string Point(const glm::vec2& p) { return fmt::format("({}, {})", Num(p.x), Num(p.y)); }
bool IsWholeBlocks(float height) {
  return std::abs(height / kBlockHeight - std::round(height / kBlockHeight)) * kBlockHeight <= kHeightTolerance;
}

std::string StagePath(size_t i) { return JsonPathIndex("$.stages", i); }

// Collects the issues of one level with the paths of the file's fields.
class LevelRules {
 public:
  LevelRules(const LevelData& level, const Config* config) : level_(level), config_(config) {}

  ContentIssues Run() {
    if (level_.stages.size() < 2) {
      Add("$.stages", "a level needs at least two stages, it has " + std::to_string(level_.stages.size()));
      if (level_.stages.empty()) return issues_;
    }
    solids_ = Geo::Solids(level_);
    for (size_t i = 0; i < level_.stages.size(); ++i) CheckStage(i);
    CheckCrown();
    CheckRunners();
    CheckWater();
    CheckPodium();
    return issues_;
  }

 private:
  void Add(std::string path, std::string message) { issues_.push_back({std::move(path), std::move(message)}); }
  bool IsLast(size_t i) const { return i + 1 == level_.stages.size(); }
  float Height(size_t i) const { return Geo::StageHeight(level_.stages[i]); }

  // True when a floor point is free of every solid (walls, stairs, higher slabs).
  bool IsClear(size_t stage, const glm::vec2& xz, float radius) const {
    const glm::vec3 p{xz.x, Height(stage) + kBlockHeight * 0.5f, xz.y};
    for (const WorldBox& b : solids_)
      if (b.Contains(p, -radius)) return false;
    return true;
  }

  void CheckStage(size_t i) {
    const StageData& stage = level_.stages[i];
    const std::string path = StagePath(i);
    const float y = stage.position.y;
    if (!IsWholeBlocks(y))
      Add(path + ".position", "floor height " + Num(y) + " is not a whole number of blocks (a multiple of 0.3); " +
                                  "use " + Num(Height(i)));
    if (i > 0 && Height(i) <= Height(i - 1))
      Add(path + ".position", "floor height " + Num(Height(i)) + " is not above the stage below (" +
                                  Num(Height(i - 1)) + ")");
    CheckWays(i);
    CheckBridgeClimbs(i);
    CheckBlocks(i);
    // The back wall may stand just outside the rear edge, behind the stage.
    constexpr float kBackWallReach = 0.5f;
    if (stage.backWall && !Geo::OnFloor(stage, stage.backWall->position, -kBackWallReach))
      Add(path + ".backWall.position", "the wall at " + Point(stage.backWall->position) + " is not at the stage");
    for (size_t w = 0; w < stage.walls.size(); ++w)
      if (!Geo::OnFloor(stage, stage.walls[w].position))
        Add(JsonPathIndex(path + ".walls", w) + ".position",
            "the wall at " + Point(stage.walls[w].position) + " does not stand on the stage");
    if (stage.directionFx && !Geo::OnFloor(stage, *stage.directionFx))
      Add(path + ".directionFx", "the hint at " + Point(*stage.directionFx) + " is not on the stage");
  }

  // Every stage below the top needs the way up that the level's opponents use, and every
  // bridge and climbing point must lead to the next stage.
  void CheckWays(size_t i) {
    const StageData& stage = level_.stages[i];
    const std::string path = StagePath(i);
    const bool bridgeLevel = level_.settings.enemyAiType == EnemyAiType::BlockBridge;
    if (IsLast(i)) {
      if (!stage.bridges.empty()) Add(path + ".bridges", "the top stage cannot have bridges: there is no stage above");
      if (!stage.transitionPoints.empty())
        Add(path + ".transitionPoints", "the top stage cannot have climbing points: there is no stage above");
      return;
    }
    if (bridgeLevel && stage.bridges.empty())
      Add(path + ".bridges", "every stage below the top needs a bridge in a \"BlockBridge\" level");
    if (!bridgeLevel && stage.transitionPoints.empty())
      Add(path + ".transitionPoints", "every stage below the top needs a climbing point in a \"Default\" level");
    const StageData& next = level_.stages[i + 1];
    for (size_t b = 0; b < stage.bridges.size(); ++b) {
      const BridgeData& bridge = stage.bridges[b];
      const std::string bpath = JsonPathIndex(path + ".bridges", b);
      if (!Geo::OnFloor(stage, bridge.position, -kEdgeTolerance))
        Add(bpath + ".position", "the foot of the stair at " + Point(bridge.position) + " is not on the stage");
      const glm::vec3 top = Geo::BridgeTop(stage, bridge);
      const float rise = Height(i + 1) - Height(i);
      if (std::abs(top.y - Height(i + 1)) > kHeightTolerance) {
        const float steps = rise / kBlockHeight;
        Add(bpath + ".length", "the stair's top is at height " + Num(top.y) + " but the next stage's floor is at " +
                                   Num(Height(i + 1)) + " (a length of " + Num(steps) + " would meet it)");
      }
      if (!Geo::OnFloor(next, {top.x, top.z}, -kEdgeTolerance))
        Add(bpath, "the stair's top at " + Point({top.x, top.z}) + " does not reach the next stage's floor");
    }
    for (size_t t = 0; t < stage.transitionPoints.size(); ++t) {
      const TransitionData& point = stage.transitionPoints[t];
      const std::string tpath = JsonPathIndex(path + ".transitionPoints", t);
      if (!Geo::OnFloor(stage, point.start))
        Add(tpath + ".start", "the climb's start " + Point(point.start) + " is not on this stage");
      else if (const int b = StairUnder(stage, point.start); b >= 0)
        Add(tpath + ".start", "the climb's start " + Point(point.start) + " lies on the stair of " +
                                  JsonPathIndex(path + ".bridges", static_cast<size_t>(b)) +
                                  ": the stair lifts runners above it, so they never come close enough to climb");
      if (!Geo::OnFloor(next, point.end))
        Add(tpath + ".end", "the climb's end " + Point(point.end) + " is not on the next stage");
    }
  }

  // The opponents of a "BlockBridge" level collect at most kMaxBlocksForBridge blocks before
  // they walk up a stair: a longer stair leaves them short of its top every time.
  void CheckBridgeClimbs(size_t i) {
    if (level_.settings.enemyAiType != EnemyAiType::BlockBridge) return;
    constexpr int kMost = Systems::Enemy_AiBridge_System::kMaxBlocksForBridge;
    const StageData& stage = level_.stages[i];
    for (size_t b = 0; b < stage.bridges.size(); ++b)
      if (stage.bridges[b].length > kMost)
        Add(JsonPathIndex(StagePath(i) + ".bridges", b) + ".length",
            "a stair of " + std::to_string(stage.bridges[b].length) + " steps is longer than the " +
                std::to_string(kMost) + " blocks an opponent of a \"BlockBridge\" level collects for it");
  }

  // The bridge whose stair steps cover the floor point (x, z) of a stage, or -1. The
  // steps are the boxes the scene builder makes, so this is where runners are lifted.
  static int StairUnder(const StageData& stage, const glm::vec2& xz) {
    const glm::vec3 p = Geo::OnStage(stage, xz) + glm::vec3(0, kBlockHeight * 0.5f, 0);
    for (size_t b = 0; b < stage.bridges.size(); ++b)
      for (int s = 0; s < stage.bridges[b].length; ++s)
        if (Geo::BridgeStep(stage, stage.bridges[b], s).Contains(p)) return static_cast<int>(b);
    return -1;
  }

  void CheckBlocks(size_t i) {
    const StageData& stage = level_.stages[i];
    const std::string path = StagePath(i) + ".blocks";
    const auto blocks = Geo::ExpandBlocks(level_, static_cast<int>(i));
    if (blocks.empty() && !IsLast(i)) {
      Add(path, "a stage below the top needs free blocks: runners climb with them");
      return;
    }
    const float halfBlock = std::max(kBlockWidth, kBlockDepth) * 0.5f;
    for (const auto& b : blocks) {
      std::string where;
      switch (b.source) {
        case Geo::ExpandedBlock::Source::Item: where = JsonPathIndex(path + ".items", b.sourceIndex); break;
        case Geo::ExpandedBlock::Source::Grid: where = JsonPathIndex(path + ".grids", b.sourceIndex); break;
        case Geo::ExpandedBlock::Source::Scatter: where = JsonPathIndex(path + ".scatters", b.sourceIndex); break;
      }
      const std::string which = b.source == Geo::ExpandedBlock::Source::Item
                                    ? "the block at " + Point(b.place.position)
                                    : "block " + std::to_string(b.indexInSource) + " at " + Point(b.place.position);
      if (!Geo::OnFloor(stage, b.place.position, halfBlock * 0.5f)) {
        Add(where, which + " does not lie on its stage's floor");
        if (b.source != Geo::ExpandedBlock::Source::Item) return;  // one message per layout is enough
      } else if (!IsClear(i, b.place.position, 0)) {
        Add(where, which + " lies inside a wall, a stair or a higher stage");
        if (b.source != Geo::ExpandedBlock::Source::Item) return;
      }
    }
  }

  void CheckCrown() {
    const size_t last = level_.stages.size() - 1;
    if (!Geo::OnFloor(level_.stages[last], level_.crown))
      Add("$.crown.position", "the crown at " + Point(level_.crown) + " is not on the top stage");
    else if (!IsClear(last, level_.crown, 0))
      Add("$.crown.position", "the crown at " + Point(level_.crown) + " is inside a wall");
  }

  void CheckStart(const RunnerStart& start, const std::string& path, const char* who) {
    if (!Geo::OnFloor(level_.stages[0], start.position, 0.3f))
      Add(path, std::string(who) + " starts at " + Point(start.position) + ", not on the bottom stage");
    else if (!IsClear(0, start.position, 0.3f))
      Add(path, std::string(who) + " starts at " + Point(start.position) + ", inside a wall or a stair");
  }

  void CheckRunners() {
    CheckStart(level_.player, "$.player.position", "the player");
    const size_t n = level_.opponents.size();
    if (n < 2)
      Add("$.opponents", "a level needs at least two opponents (the podium shows three runners), this one has " +
                             std::to_string(n));
    for (size_t k = 0; k < n; ++k)
      CheckStart(level_.opponents[k].start, JsonPathIndex("$.opponents", k) + ".position", "the opponent");
    if (config_ && config_->nicknames.size() < n)
      Add("$.opponents", std::to_string(n) + " opponents, but the Config has only " +
                             std::to_string(config_->nicknames.size()) + " nicknames");
  }

  void CheckWater() {
    const WaterData& water = level_.water;
    if (water.height >= Height(0))
      Add("$.water.height", "the water starts at " + Num(water.height) + ", not below the bottom stage's floor (" +
                                Num(Height(0)) + ")");
    if (water.maxHeight && *water.maxHeight < water.height)
      Add("$.water.maxHeight", "is below the water's start height");
    for (size_t k = 0; k < water.schedule.size(); ++k) {
      const std::string path = JsonPathIndex("$.water.schedule", k);
      const float prevTime = k == 0 ? 0 : water.schedule[k - 1].time;
      const float prevHeight = k == 0 ? water.height : water.schedule[k - 1].height;
      if (k > 0 && water.schedule[k].time <= prevTime)
        Add(path + ".time", "times must grow from one entry to the next");
      else if (water.schedule[k].time < water.delay)
        Add(path + ".time", "comes before the water starts rising (its delay is " + Num(water.delay) + " s)");
      if (water.schedule[k].height < prevHeight) Add(path + ".height", "the water never sinks: heights must not fall");
    }
  }

  void CheckPodium() {
    if (level_.podium.points.size() < 3)
      Add("$.podium.points", "the podium needs at least three places, it has " +
                                 std::to_string(level_.podium.points.size()));
  }

  const LevelData& level_;
  const Config* config_;
  std::vector<WorldBox> solids_;
  ContentIssues issues_;
};

}  // namespace

ContentIssues CheckLevel(const LevelData& level, const Config* config) { return LevelRules(level, config).Run(); }

ContentIssues CheckConfig(const Config& config) {
  ContentIssues issues;
  if (config.enemies.materials.empty())
    issues.push_back({"$.enemies.materials", "needs at least one opponent colour"});
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < config.nicknames.size(); ++i) {
    const std::string& name = config.nicknames[i];
    const std::string path = JsonPathIndex("$.nicknames", i);
    if (name.empty()) {
      issues.push_back({path, "is empty"});
      continue;
    }
    const auto [it, fresh] = seen.emplace(name, i);
    if (!fresh) issues.push_back({path, "\"" + name + "\" is already at " + JsonPathIndex("$.nicknames", it->second)});
  }
  if (config.nicknames.empty()) issues.push_back({"$.nicknames", "needs nicknames for the opponents"});
  return issues;
}

ContentIssues CheckLevelGroups(const LevelGroupConfig& groups, const std::set<std::string>& levelNames) {
  ContentIssues issues;
  if (groups.TotalLevels() == 0) issues.push_back({"$.groups", "needs at least one group with a level"});
  for (size_t g = 0; g < groups.groups.size(); ++g) {
    const std::string path = JsonPathIndex("$.groups", g);
    if (groups.groups[g].sprite.empty()) issues.push_back({path + ".sprite", "is empty"});
    for (size_t l = 0; l < groups.groups[g].levels.size(); ++l) {
      const std::string& name = groups.groups[g].levels[l];
      if (!levelNames.count(name))
        issues.push_back({JsonPathIndex(path + ".levels", l),
                          "\"" + name + "\" is not a shipped level (there is no assets/levels/" + name + ".json)"});
    }
  }
  return issues;
}

ContentIssues CheckHats(const HatConfig& hats) {
  ContentIssues issues;
  if (hats.hats.empty()) issues.push_back({"$.hats", "needs at least one hat: hat 0 is the one every player owns"});
  for (size_t i = 0; i < hats.hats.size(); ++i) {
    const HatConfig::Hat& hat = hats.hats[i];
    const std::string path = JsonPathIndex("$.hats", i);
    if (hat.name.empty()) issues.push_back({path + ".name", "is empty"});
    if (hat.sprite.empty()) issues.push_back({path + ".sprite", "is empty"});
    if (!ParseHatLook(hat.look))
      issues.push_back({path + ".look", "hat " + std::to_string(i) + " has no model the game can draw: write \"SHAPE " +
                                            "#rrggbb [#rrggbb]\" with SHAPE one of " + ListNames(HatShapeNames())});
  }
  return issues;
}

ContentIssues CheckAds(const AdConfig& ads) {
  ContentIssues issues;
  auto checkUnits = [&](const AdUnitId& units, const std::string& path, const char* platform) {
    if (units.interstitial.empty())
      issues.push_back({path + ".interstitial", std::string("is empty but ads are on for ") + platform});
    if (units.rewardedAd.empty())
      issues.push_back({path + ".rewardedAd", std::string("is empty but ads are on for ") + platform});
  };
  if (ads.isActiveOnAndroid) checkUnits(ads.androidAdUnitId, "$.androidAdUnitId", "Android");
  if (ads.isActiveOnIOS) checkUnits(ads.iosAdUnitId, "$.iosAdUnitId", "iOS");
  if ((ads.isActiveOnAndroid || ads.isActiveOnIOS) && ads.sdkKey.empty())
    issues.push_back({"$.sdkKey", "is empty but ads are on"});
  return issues;
}

}  // namespace Client::LevelCheck
