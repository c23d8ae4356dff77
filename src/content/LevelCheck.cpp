/*
 * Checks parsed game content against the rules that running code relies on, and returns the
 * breaches as pairs of a JSON path and a message instead of stopping at the first. For a level, a
 * short-lived rules object holds the level, an optional config, the solid boxes and the growing
 * issue list, which its checks share. Its run is staged: cheap counts come first, then the boxes
 * are built and measured, then the stages and the other parts are checked, and only a level
 * without issues is explored for a way to the crown. The config, level groups, hats and ads are
 * checked by free functions that keep no state between calls.
 */
#include "content/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include <glm/common.hpp>

#include "content/HatLook.h"
#include "content/JsonReader.h"
#include "content/LevelGeometry.h"
#include "content/LevelReach.h"
#include "opponents/Enemy_AiBridge_System.h"

namespace Client::LevelCheck {
namespace {

using namespace LevelUnits;
namespace Geo = LevelGeometry;

constexpr float kEdgeTolerance = 0.05f;  // a stair's top may end on the next floor's edge
constexpr float kWallOverlapShare = 0.25f;  // of the smaller wall's footprint: more is one wall in another

// Rounds to three decimals so that messages don't show float noise: 1.23456 becomes 1235 / 1000
// and prints as 1.235. The checks themselves compare the unrounded values.
std::string Num(float v) { return fmt::format("{}", std::round(v * 1000) / 1000); }
// The second component of a floor point is the world's z, not its height.
std::string Point(const glm::vec2& p) { return fmt::format("({}, {})", Num(p.x), Num(p.y)); }
// Takes the distance to the nearest multiple in blocks and multiplies it back into height units,
// so that the tolerance is a height. With blocks of 0.3, a height of 1.0 is 3.33 blocks, 0.33 from
// the nearest whole number, and so misses by 0.1 units.
bool IsWholeBlocks(float height) {
  return std::abs(height / kBlockHeight - std::round(height / kBlockHeight)) * kBlockHeight <= kHeightTolerance;
}

std::string StagePath(size_t i) { return JsonPathIndex("$.stages", i); }

// Collects the issues of one level with the paths of the file's fields.
class LevelRules {
 public:
  // Keeps a reference and a pointer, not copies, so both arguments must outlive the object. The
  // config may be null, which skips the nickname count in CheckRunners.
  LevelRules(const LevelData& level, const Config* config) : level_(level), config_(config) {}

  // Meant to be called once per object, because issues_ is never cleared. The order of the calls
  // matters: each early return protects the steps after it from input they can't handle or can't
  // afford.
  ContentIssues Run() {
    if (level_.stages.size() < 2) {
      Add("$.stages", "a level needs at least two stages, it has " + std::to_string(level_.stages.size()));
      // A level with one stage goes on, so that its other issues are reported in the same run.
      // With no stage the run must end here, since later checks read stage 0 and the stage at
      // size() - 1.
      if (level_.stages.empty()) return issues_;
    }
    // Beyond the limits nothing else is worked out: the geometry itself would cost too much.
    if (!CheckLimits()) return issues_;
    // Must come after CheckLimits, which bounds how many boxes there can be, and before
    // CheckExtent and the checks that use IsClear: with an empty list IsClear would call any point
    // free.
    solids_ = Geo::Solids(level_);
    if (!CheckExtent()) return issues_;
    for (size_t i = 0; i < level_.stages.size(); ++i) CheckStage(i);
    CheckCrown();
    CheckRunners();
    CheckWater();
    CheckPodium();
    // Only a level whose parts are all in order is explored for a way to the crown.
    if (issues_.empty()) CheckCrownReachable();
    return issues_;
  }

 private:
  // Only records the issue. A caller that must not go on after it has to return or break by
  // itself.
  void Add(std::string path, std::string message) { issues_.push_back({std::move(path), std::move(message)}); }
  bool IsLast(size_t i) const { return i + 1 == level_.stages.size(); }
  // The checks use this height for a stage, not the raw position.y. CheckStage reads the raw value
  // just to test it, and offers this one as the replacement.
  float Height(size_t i) const { return Geo::StageHeight(level_.stages[i]); }

  // True when a floor point is free of every solid (walls, stairs, higher slabs).
  bool IsClear(size_t stage, const glm::vec2& xz, float radius) const {
    // The test point is half a block above the floor, so that it falls inside things standing on
    // the floor and not on the boundary they share with it.
    const glm::vec3 p{xz.x, Height(stage) + kBlockHeight * 0.5f, xz.y};
    // The negated radius widens each box, so a point closer to a solid than the radius counts as
    // blocked. A radius of 0 tests the bare point.
    for (const WorldBox& b : solids_)
      if (b.Contains(p, -radius)) return false;
    return true;
  }

  // Counts and sizes within what the builder, the physics and the navigation can hold.
  bool CheckLimits() {
    // Run may already have recorded that there are too few stages. Comparing with the count on
    // entry keeps that issue from being taken for a broken limit, so a level with one stage still
    // passes here.
    const size_t before = issues_.size();
    const auto& stages = level_.stages;
    if (stages.size() > Limits::kStages)
      Add("$.stages", fmt::format("a level has at most {} stages, this one has {}", Limits::kStages, stages.size()));
    size_t walls = 0;
    int steps = 0;
    long long blocks = 0;
    float area = 0;
    // Adds up only what the data declares, without expanding a layout or building a box, so even
    // an oversized level is cheap to refuse. Totals for the whole level are compared after the
    // loop, those for a single stage inside it.
    for (size_t i = 0; i < stages.size(); ++i) {
      const StageData& stage = stages[i];
      const std::string path = StagePath(i);
      walls += stage.walls.size();
      area += stage.size.x * stage.size.y;
      if (stage.bridges.size() > Limits::kBridgesPerStage)
        Add(path + ".bridges", fmt::format("a stage has at most {} bridges, this one has {}", Limits::kBridgesPerStage,
                                           stage.bridges.size()));
      for (const BridgeData& b : stage.bridges) steps += b.length;
      if (stage.transitionPoints.size() > Limits::kClimbingPointsPerStage)
        Add(path + ".transitionPoints", fmt::format("a stage has at most {} climbing points, this one has {}",
                                                    Limits::kClimbingPointsPerStage, stage.transitionPoints.size()));
      blocks += static_cast<long long>(stage.blocks.items.size());
      // The cast comes before the multiplication, so the product is formed in 64 bits: a grid of
      // 50000 by 50000 gives 2500000000, more than a 32-bit int holds.
      for (const BlockGrid& g : stage.blocks.grids) blocks += static_cast<long long>(g.columns) * g.rows;
      // Counts the blocks asked for, not those that find a place; the placing is done later, in
      // CheckBlocks.
      for (const BlockScatter& sc : stage.blocks.scatters) blocks += sc.count;
    }
    // The limits are inclusive: 500 walls pass and 501 are refused. The same holds for the other
    // limits.
    if (walls > Limits::kWalls)
      Add("$.stages", fmt::format("a level has at most {} walls, this one has {}", Limits::kWalls, walls));
    if (steps > Limits::kSteps)
      Add("$.stages", fmt::format("a level has at most {} stair steps, this one has {}", Limits::kSteps, steps));
    if (blocks > Limits::kBlocks)
      Add("$.stages", fmt::format("a level has at most {} free blocks, this one has {}", Limits::kBlocks, blocks));
    if (area > Limits::kFloorArea)
      Add("$.stages", fmt::format("the floors cover {} square units together; at most {} fit", Num(area),
                                  Limits::kFloorArea));
    if (level_.opponents.size() > Limits::kOpponents)
      Add("$.opponents", fmt::format("a level has at most {} opponents, this one has {}", Limits::kOpponents,
                                     level_.opponents.size()));
    if (level_.podium.points.size() > Limits::kPodiumPoints)
      Add("$.podium.points", fmt::format("the podium has at most {} places, this one has {}", Limits::kPodiumPoints,
                                         level_.podium.points.size()));
    if (level_.water.schedule.size() > Limits::kWaterKeys)
      Add("$.water.schedule", fmt::format("the schedule has at most {} entries, this one has {}", Limits::kWaterKeys,
                                          level_.water.schedule.size()));
    return issues_.size() == before;
  }

  // The whole tower fits the navigation's grid and the physics world's sensible range.
  bool CheckExtent() {
    // The bounds start inverted, so the first box replaces both. lowest() is needed for the upper
    // bound, because min() of a float is the smallest positive normal value and would hide a level
    // lying wholly at negative coordinates.
    glm::vec2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    float top = std::numeric_limits<float>::lowest();
    for (const WorldBox& b : solids_) {
      // Half the diagonal of the footprint, which is the reach of the box at whatever angle it is
      // turned. A box of 6 by 8 gives 5, so a turned one counts as 5 to each side and an unturned
      // one as 3 and 4.
      const float r = 0.5f * std::sqrt(b.size.x * b.size.x + b.size.z * b.size.z);
      // Yaws of 0, 180 and 360 leave the extents as they are. Any other yaw, 90 included, takes
      // the half diagonal, which may overstate the extent but never understates it.
      const bool turned = std::fmod(std::abs(b.yaw), 180.0f) != 0;
      const glm::vec2 half = turned ? glm::vec2(r) : glm::vec2(b.size.x, b.size.z) * 0.5f;
      lo = glm::min(lo, glm::vec2(b.center.x, b.center.z) - half);
      hi = glm::max(hi, glm::vec2(b.center.x, b.center.z) + half);
      top = std::max(top, b.Top());
    }
    const glm::vec2 span = hi - lo;
    bool ok = true;
    if (span.x > Limits::kSpan || span.y > Limits::kSpan) {
      Add("$.stages", fmt::format("the level's floors, walls and stairs spread over {} x {} units; at most {} x {} fit "
                                  "the opponents' navigation",
                                  Num(span.x), Num(span.y), Limits::kSpan, Limits::kSpan));
      ok = false;
    }
    const float foot = Geo::TowerFoot(level_);
    if (top - foot > Limits::kTowerHeight) {
      // Picks the field to blame. The foot is measured down from the lowest floor or from the
      // water's start, so when the water starts below the bottom stage it is the water's height
      // that stretches the tower.
      const bool water = level_.water.height < Height(0);
      Add(water ? "$.water.height" : "$.stages",
          fmt::format("the tower reaches from its foot at {} ({} below the lowest floor or the water's start) up to {}, "
                      "more than {} units",
                      Num(foot), Num(Geo::kFootBelowLowestFloor), Num(top), Limits::kTowerHeight));
      ok = false;
    }
    return ok;
  }

  // Relies on Run calling it only while there are no issues, so the exploration works on a level
  // whose stages, ways and blocks have passed their own checks. The issue is filed under the
  // crown, though the obstacle may be a wall or a shortage of blocks on a stage further down.
  void CheckCrownReachable() {
    const LevelReach::Result reach = LevelReach::Explore(level_);
    if (reach.crownReached) return;
    Add("$.crown.position",
        fmt::format("the crown at {} cannot be reached from the player's start: the way ends on {} (holding at most {} "
                    "blocks there); walls shut it in, or the ledges and stairs on from there need more blocks than "
                    "a runner can collect",
                    Point(level_.crown), StagePath(static_cast<size_t>(reach.highestStage)), reach.blocksThere));
  }

  // Needs solids_ to be filled, since the block check below asks IsClear. A failed rule doesn't
  // end the method, so one run lists the problems of the stage together.
  void CheckStage(size_t i) {
    const StageData& stage = level_.stages[i];
    const std::string path = StagePath(i);
    const float y = stage.position.y;
    if (!IsWholeBlocks(y))
      Add(path + ".position", "floor height " + Num(y) + " is not a whole number of blocks (a multiple of 0.3); " +
                                  "use " + Num(Height(i)));
    // The test for i > 0 must come first, because i - 1 would wrap around for the bottom stage.
    // Equal heights are refused too: the stages have to rise strictly in the order of the list.
    if (i > 0 && Height(i) <= Height(i - 1))
      Add(path + ".position", "floor height " + Num(Height(i)) + " is not above the stage below (" +
                                  Num(Height(i - 1)) + ")");
    CheckWays(i);
    CheckBridgeClimbs(i);
    CheckBlocks(i);
    // The back wall may stand just outside the rear edge, behind the stage.
    constexpr float kBackWallReach = 0.5f;
    // The wall is optional and is only looked at when present. The negative margin widens the
    // floor, so a wall up to 0.5 outside the edge is accepted.
    if (stage.backWall && !Geo::OnFloor(stage, stage.backWall->position, -kBackWallReach))
      Add(path + ".backWall.position", "the wall at " + Point(stage.backWall->position) + " is not at the stage");
    // Tests just the position of each wall, with no margin, so the ends of a wall may still reach
    // past the floor's edge.
    for (size_t w = 0; w < stage.walls.size(); ++w)
      if (!Geo::OnFloor(stage, stage.walls[w].position))
        Add(JsonPathIndex(path + ".walls", w) + ".position",
            "the wall at " + Point(stage.walls[w].position) + " does not stand on the stage");
    CheckWallOverlaps(i);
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
      // This return is what makes reading stage i + 1 below valid.
      return;
    }
    if (bridgeLevel && stage.bridges.empty())
      Add(path + ".bridges", "every stage below the top needs a bridge in a \"BlockBridge\" level");
    if (!bridgeLevel && stage.transitionPoints.empty())
      Add(path + ".transitionPoints", "every stage below the top needs a climbing point in a \"Default\" level");
    const StageData& next = level_.stages[i + 1];
    // Stairs are measured whichever kind of opponent the level has: a "Default" level needs none,
    // but those it has must still lead up correctly. The climbing points below are treated the
    // same way.
    for (size_t b = 0; b < stage.bridges.size(); ++b) {
      const BridgeData& bridge = stage.bridges[b];
      const std::string bpath = JsonPathIndex(path + ".bridges", b);
      if (!Geo::OnFloor(stage, bridge.position, -kEdgeTolerance))
        Add(bpath + ".position", "the foot of the stair at " + Point(bridge.position) + " is not on the stage");
      const glm::vec3 top = Geo::BridgeTop(stage, bridge);
      const float rise = Height(i + 1) - Height(i);
      if (std::abs(top.y - Height(i + 1)) > kHeightTolerance) {
        // The number of blocks in the rise between the two floors: from 1.2 up to 3.0 is 1.8,
        // which takes 6 steps of 0.3.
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
    // Taken from the opponents' system itself, so the rule follows when that number changes. A
    // stair of exactly this length passes.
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
    // Raised by half a block for the same reason as in IsClear: the point must fall within a step,
    // not on its underside.
    const glm::vec3 p = Geo::OnStage(stage, xz) + glm::vec3(0, kBlockHeight * 0.5f, 0);
    for (size_t b = 0; b < stage.bridges.size(); ++b)
      for (int s = 0; s < stage.bridges[b].length; ++s)
        if (Geo::BridgeStep(stage, stage.bridges[b], s).Contains(p)) return static_cast<int>(b);
    return -1;
  }

  // Expands the stage's items, grids and scatters into single blocks once and runs the block rules
  // on that list. The top stage may be without blocks, but those it has are checked like the
  // others.
  void CheckBlocks(size_t i) {
    const StageData& stage = level_.stages[i];
    const std::string path = StagePath(i) + ".blocks";
    const auto blocks = Geo::ExpandBlocks(level_, static_cast<int>(i));
    if (blocks.empty() && !IsLast(i)) {
      Add(path, "a stage below the top needs free blocks: runners climb with them");
      return;
    }
    const float halfBlock = std::max(kBlockWidth, kBlockDepth) * 0.5f;
    // Comes before the loop so that the early returns in it can't suppress the message about a
    // crowded scatter.
    CheckScattersPlaced(i, blocks);
    for (const auto& b : blocks) {
      const std::string where = SourcePath(path, b);
      const std::string which = BlockName(b);
      // The margin is a quarter of the block's longer side, so a block may overhang the edge a
      // little: one with a side of 1.0 must have its centre at least 0.25 inside the floor.
      if (!Geo::OnFloor(stage, b.place.position, halfBlock * 0.5f)) {
        Add(where, which + " does not lie on its stage's floor");
        if (b.source != Geo::ExpandedBlock::Source::Item) return;  // one message per layout is enough
      } else if (!IsClear(i, b.place.position, 0)) {
        Add(where, which + " lies inside a wall, a stair or a higher stage");
        if (b.source != Geo::ExpandedBlock::Source::Item) return;
      }
    }
    // Reached only when no grid or scatter block was misplaced. A misplaced single item doesn't
    // prevent it.
    CheckBlockOverlaps(path, blocks);
  }

  // Maps an expanded block back to the entry in the file that made it. The scatter case leaves the
  // switch for the final return, so a new kind of source needs its own case or it would be
  // reported as a scatter.
  static std::string SourcePath(const std::string& blocksPath, const Geo::ExpandedBlock& b) {
    switch (b.source) {
      case Geo::ExpandedBlock::Source::Item: return JsonPathIndex(blocksPath + ".items", static_cast<size_t>(b.sourceIndex));
      case Geo::ExpandedBlock::Source::Grid: return JsonPathIndex(blocksPath + ".grids", static_cast<size_t>(b.sourceIndex));
      case Geo::ExpandedBlock::Source::Scatter: break;
    }
    return JsonPathIndex(blocksPath + ".scatters", static_cast<size_t>(b.sourceIndex));
  }
  // The path of an item already identifies the block, so its position is enough. A grid or scatter
  // makes many blocks under one path, so the index within it is added.
  static std::string BlockName(const Geo::ExpandedBlock& b) {
    return b.source == Geo::ExpandedBlock::Source::Item
               ? "the block at " + Point(b.place.position)
               : "block " + std::to_string(b.indexInSource) + " at " + Point(b.place.position);
  }

  // A scatter must find a free place for each of its blocks.
  void CheckScattersPlaced(size_t i, const std::vector<Geo::ExpandedBlock>& blocks) {
    const StageData& stage = level_.stages[i];
    const std::string path = StagePath(i) + ".blocks";
    for (size_t s = 0; s < stage.blocks.scatters.size(); ++s) {
      // first stays -1 while no block is found unplaced. If blocks 7 and 9 of a scatter of 10 come
      // back unplaced, placed is 8, first is 7 and there is one message for the scatter.
      int placed = 0, first = -1;
      for (const auto& b : blocks)
        if (b.source == Geo::ExpandedBlock::Source::Scatter && b.sourceIndex == static_cast<int>(s)) {
          if (b.placed) ++placed;
          else if (first < 0) first = b.indexInSource;
        }
      if (first >= 0)
        Add(JsonPathIndex(path + ".scatters", s) + ".count",
            fmt::format("only {} of the {} blocks find a free place (block {} is the first that does not): the area "
                        "is too crowded with blocks, walls and stairs; give fewer blocks or a larger area",
                        placed, stage.blocks.scatters[s].count, first));
    }
  }

  // No block may stand in another: runners pick up blocks one at a time, and blocks piled
  // on one place cost the physics a contact for every pair.
  void CheckBlockOverlaps(const std::string& path, const std::vector<Geo::ExpandedBlock>& blocks) {
    // Sorts the blocks into square cells of one unit, so that each is compared with its neighbours
    // and not with the whole stage. Looking at the 3 by 3 cells around a block finds each earlier
    // block whose centre is less than one unit away along both axes. Blocks large enough to
    // overlap at a greater distance would need larger cells.
    std::unordered_map<long long, std::vector<size_t>> buckets;
    // Two distant cells may share a key, but that costs only an extra comparison, since
    // BlocksOverlap decides.
    auto key = [](long long x, long long z) { return x * 1000003LL + z; };
    // Rounds down rather than towards zero, so -0.5 goes to cell -1 and the cells on either side
    // of zero are as wide as the rest. The clamp keeps huge coordinates within the range that the
    // integer conversion and the key can hold.
    auto cell = [](float v) { return static_cast<long long>(std::floor(std::clamp(v, -1e6f, 1e6f))); };
    std::set<std::string> reported;
    for (size_t n = 0; n < blocks.size(); ++n) {
      const glm::vec2 p = blocks[n].place.position;
      const long long cx = cell(p.x), cz = cell(p.y);
      for (long long dx = -1; dx <= 1; ++dx)
        for (long long dz = -1; dz <= 1; ++dz) {
          const auto it = buckets.find(key(cx + dx, cz + dz));
          if (it == buckets.end()) continue;
          for (size_t m : it->second) {
            if (!Geo::BlocksOverlap(blocks[m].place, blocks[n].place)) continue;
            const std::string where = SourcePath(path, blocks[n]);
            // The set is keyed by the later block's source, so a grid with 40 overlapping pairs
            // yields one message, about the first pair found.
            if (!reported.insert(where).second) continue;  // one message per item, grid or scatter
            Add(where, BlockName(blocks[n]) + " overlaps " + BlockName(blocks[m]) + " of " + SourcePath(path, blocks[m]));
          }
        }
      // Added after the search, so a block never meets itself and each pair is compared once, with
      // the later block as the one reported.
      buckets[key(cx, cz)].push_back(n);
    }
  }

  // Walls may meet and cross, but one must not stand in another.
  void CheckWallOverlaps(size_t i) {
    const StageData& stage = level_.stages[i];
    const std::string path = StagePath(i) + ".walls";
    // Pairs each wall with the earlier ones only, so a pair is seen once and the later wall is
    // blamed. The break leaves at most one message for each wall.
    for (size_t a = 0; a < stage.walls.size(); ++a)
      for (size_t b = 0; b < a; ++b) {
        const WorldBox wa = Geo::Wall(stage, stage.walls[a]), wb = Geo::Wall(stage, stage.walls[b]);
        const float shared = Geo::FootprintOverlap(wa, wb);
        const float smaller = std::min(wa.size.x * wa.size.z, wb.size.x * wb.size.z);
        // Walls of 4 by 0.2 and 2 by 0.2 have footprints of 0.8 and 0.4, so up to 0.1 may be
        // shared. Crossing at right angles they share 0.04 and pass; the short one lying within
        // the long one shares 0.4 and is reported.
        if (shared > kWallOverlapShare * smaller) {
          Add(JsonPathIndex(path, a) + ".position", "the wall at " + Point(stage.walls[a].position) +
                                                        " stands inside the wall at " + Point(stage.walls[b].position) +
                                                        " (" + JsonPathIndex(path, b) + ")");
          break;
        }
      }
  }

  // The subtraction relies on Run having returned for a level without stages. Only the crown's
  // centre is tested, with no room around it.
  void CheckCrown() {
    const size_t last = level_.stages.size() - 1;
    if (!Geo::OnFloor(level_.stages[last], level_.crown))
      Add("$.crown.position", "the crown at " + Point(level_.crown) + " is not on the top stage");
    else if (!IsClear(last, level_.crown, 0))
      Add("$.crown.position", "the crown at " + Point(level_.crown) + " is inside a wall");
  }

  // The 0.3 is used twice: the start must lie that far inside the floor's edge and that far from
  // the solids. A start off the floor isn't tested against them, so it gets one message.
  void CheckStart(const RunnerStart& start, const std::string& path, const char* who) {
    if (!Geo::OnFloor(level_.stages[0], start.position, 0.3f))
      Add(path, std::string(who) + " starts at " + Point(start.position) + ", not on the bottom stage");
    else if (!IsClear(0, start.position, 0.3f))
      Add(path, std::string(who) + " starts at " + Point(start.position) + ", inside a wall or a stair");
  }

  // Too few opponents don't stop the check, so the starts of those present are still examined. As
  // many nicknames as opponents are enough.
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

  // Water level with the bottom floor is already refused, while a maximum equal to the start
  // height is allowed.
  void CheckWater() {
    const WaterData& water = level_.water;
    if (water.height >= Height(0))
      Add("$.water.height", "the water starts at " + Num(water.height) + ", not below the bottom stage's floor (" +
                                Num(Height(0)) + ")");
    if (water.maxHeight && *water.maxHeight < water.height)
      Add("$.water.maxHeight", "is below the water's start height");
    for (size_t k = 0; k < water.schedule.size(); ++k) {
      const std::string path = JsonPathIndex("$.water.schedule", k);
      // The first entry is compared with the water's start height, later ones with the entry
      // before. With a delay of 5, times of 5 and 8 pass, 5 and 5 fail for not growing, and a
      // first time of 4 fails for coming before the delay. Equal heights are accepted, so the
      // water may pause.
      const float prevTime = k == 0 ? 0 : water.schedule[k - 1].time;
      const float prevHeight = k == 0 ? water.height : water.schedule[k - 1].height;
      if (k > 0 && water.schedule[k].time <= prevTime)
        Add(path + ".time", "times must grow from one entry to the next");
      else if (water.schedule[k].time < water.delay)
        Add(path + ".time", "comes before the water starts rising (its delay is " + Num(water.delay) + " s)");
      if (water.schedule[k].height < prevHeight) Add(path + ".height", "the water never sinks: heights must not fall");
    }
  }

  // Three places match the player and the two opponents that CheckRunners asks for.
  void CheckPodium() {
    if (level_.podium.points.size() < 3)
      Add("$.podium.points", "the podium needs at least three places, it has " +
                                 std::to_string(level_.podium.points.size()));
  }

  const LevelData& level_;
  const Config* config_;
  // Empty until Run fills it, then unchanged; IsClear and CheckExtent read it.
  std::vector<WorldBox> solids_;
  ContentIssues issues_;
};

}  // namespace

// The rules object lives only for this expression, so its references into the arguments can't
// dangle, and each call starts with an empty issue list.
ContentIssues CheckLevel(const LevelData& level, const Config* config) { return LevelRules(level, config).Run(); }

ContentIssues CheckConfig(const Config& config) {
  ContentIssues issues;
  if (config.enemies.materials.empty())
    issues.push_back({"$.enemies.materials", "needs at least one opponent colour"});
  // Maps each nickname to the index where it first appears. emplace leaves an existing entry
  // alone, so a name at 1, 4 and 6 is reported at 4 and at 6, both pointing to 1.
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < config.nicknames.size(); ++i) {
    const std::string& name = config.nicknames[i];
    const std::string path = JsonPathIndex("$.nicknames", i);
    if (name.empty()) {
      issues.push_back({path, "is empty"});
      // Empty names are kept out of the map, so a second one is reported as empty and not as a
      // repeat.
      continue;
    }
    const auto [it, fresh] = seen.emplace(name, i);
    if (!fresh) issues.push_back({path, "\"" + name + "\" is already at " + JsonPathIndex("$.nicknames", it->second)});
  }
  if (config.nicknames.empty()) issues.push_back({"$.nicknames", "needs nicknames for the opponents"});
  return issues;
}

// Compares with the set of names that the caller supplies and opens no files itself. A group
// without levels is accepted as long as another group has one, and a level may appear more than
// once.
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

// The order of the list matters, since hats are known by their index and hat 0 is the one owned
// from the start.
ContentIssues CheckHats(const HatConfig& hats) {
  ContentIssues issues;
  if (hats.hats.empty()) issues.push_back({"$.hats", "needs at least one hat: hat 0 is the one every player owns"});
  for (size_t i = 0; i < hats.hats.size(); ++i) {
    const HatConfig::Hat& hat = hats.hats[i];
    const std::string path = JsonPathIndex("$.hats", i);
    if (hat.name.empty()) issues.push_back({path + ".name", "is empty"});
    if (hat.sprite.empty()) issues.push_back({path + ".sprite", "is empty"});
    // Asks the parser itself whether the look is valid, so the accepted format isn't described a
    // second time here. The shapes in the message come from the shape list and so follow its
    // changes.
    if (!ParseHatLook(hat.look))
      issues.push_back({path + ".look", "hat " + std::to_string(i) + " has no model the game can draw: write \"SHAPE " +
                                            "#rrggbb [#rrggbb]\" with SHAPE one of " + ListNames(HatShapeNames())});
  }
  return issues;
}

// Ids of a platform whose ads are off may stay empty, and with ads off on both platforms nothing
// is required.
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
  // The key is shared by both platforms, so a missing one is reported once even when both are on.
  if ((ads.isActiveOnAndroid || ads.isActiveOnIOS) && ads.sdkKey.empty())
    issues.push_back({"$.sdkKey", "is empty but ads are on"});
  return issues;
}

}  // namespace Client::LevelCheck
