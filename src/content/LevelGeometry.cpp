/*
 * Works out where a level's records stand in the world. StageHeight gives each floor its height,
 * and slabs, walls and stairs are set on it as turned boxes; Solids gathers those boxes and
 * ExpandBlocks tests scattered blocks against them. Footprints are compared as corner polygons
 * from Corners: Clip and PolygonArea measure a shared area, Penetration a depth. The functions
 * keep no state between calls, so the same level gives the same result. On the floor plane a vec2
 * holds x and z, so its y is world z.
 */
#include "content/LevelGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace Client {
namespace {

using namespace LevelUnits;

// Rotates (x, z) by a heading (the same turn HeadingDirection gives +z).
glm::vec2 Turn(const glm::vec2& v, float headingDegrees) {
  // At 90 degrees (0, 1) becomes (1, 0), so +z turns towards +x. Contains undoes the turn with the
  // negated heading.
  const float a = glm::radians(headingDegrees);
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

// A small generator of the level's own (the engine's generator must not be consumed by
// building a scene, and scatters must come out the same on every load).
class ScatterRandom {
 public:
  // A xorshift state of zero stays zero, so the added constant gives seed 0 a start that is not
  // zero. The multiplier is odd, so different seeds give different states.
  explicit ScatterRandom(std::uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {}
  // Uniform in [0, 1).
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216. With all
    // 32 bits the division could round up to 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t state_;
};

bool InsideAnySolid(const std::vector<WorldBox>& solids, const glm::vec3& p, float margin) {
  return std::any_of(solids.begin(), solids.end(), [&](const WorldBox& b) { return b.Contains(p, margin); });
}

// Block centres in square buckets of the spacing kept between scattered blocks, so that
// "is any block this close" looks at nine buckets instead of every block.
constexpr float kScatterSpacing = 0.9f;  // between block centres
class BlockBuckets {
 public:
  void Add(const glm::vec2& p) { buckets_[KeyOf(Cell(p.x), Cell(p.y))].push_back(p); }
  // Right for distances up to kScatterSpacing: a bucket is that wide, so a closer point lies in
  // the same bucket or one of its eight neighbours. A larger distance would need a wider loop.
  bool AnyWithin(const glm::vec2& p, float distance) const {
    const long long cx = Cell(p.x), cz = Cell(p.y);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dz = -1; dz <= 1; ++dz) {
        const auto it = buckets_.find(KeyOf(cx + dx, cz + dz));
        if (it == buckets_.end()) continue;
        for (const glm::vec2& q : it->second)
          if (glm::distance(q, p) < distance) return true;
      }
    return false;
  }

 private:
  // Floor, not a plain cast, keeps the buckets equally wide across zero: -0.1 falls in cell -1 and
  // 0.1 in cell 0. The clamp bounds the cell numbers before the cast.
  static long long Cell(float v) { return static_cast<long long>(std::floor(std::clamp(v, -1e6f, 1e6f) / kScatterSpacing)); }
  // Cells that lie very far apart may share a key. That costs a few more comparisons and changes
  // no answer, since AnyWithin measures the real distance.
  static long long KeyOf(long long x, long long z) { return x * 1000003LL + z; }
  std::unordered_map<long long, std::vector<glm::vec2>> buckets_;
};

// The solids whose footprint comes within `reach` of the area (minX, minZ, maxX, maxZ).
std::vector<WorldBox> SolidsNear(const std::vector<WorldBox>& solids, const glm::vec4& area, float reach) {
  std::vector<WorldBox> near;
  for (const WorldBox& b : solids) {
    // Half the footprint's diagonal covers the box at any heading, so yaw is not needed here. A 3
    // by 4 footprint gets 2.5 plus reach; a box kept too many is sorted out later by the exact
    // test.
    const float r = 0.5f * std::sqrt(b.size.x * b.size.x + b.size.z * b.size.z) + reach;
    if (b.center.x + r >= area.x && b.center.x - r <= area.z && b.center.z + r >= area.y && b.center.z - r <= area.w)
      near.push_back(b);
  }
  return near;
}

}  // namespace

bool WorldBox::Contains(const glm::vec3& p, float margin) const {
  // Turning the offset back by the box's yaw lets the test run along the box's own sides. The
  // comparisons are strict, so a point exactly on a face counts as outside.
  const glm::vec2 local = Turn({p.x - center.x, p.z - center.z}, -yaw);
  return std::abs(local.x) < size.x * 0.5f - margin && std::abs(local.y) < size.z * 0.5f - margin &&
         std::abs(p.y - center.y) < size.y * 0.5f;
}

namespace LevelGeometry {

glm::vec3 HeadingDirection(float headingDegrees) {
  const float a = glm::radians(headingDegrees);
  return {std::sin(a), 0, std::cos(a)};
}

// With blocks 0.3 high, a y of 1.0 is 3.33 blocks and gives a floor at 0.9. Take floor heights
// from here rather than from position.y, or things will not meet the slab's top.
float StageHeight(const StageData& stage) { return std::round(stage.position.y / kBlockHeight) * kBlockHeight; }

float TowerFoot(const LevelData& level) {
  float lowest = 0;
  for (size_t i = 0; i < level.stages.size(); ++i) {
    const float h = StageHeight(level.stages[i]);
    // The first stage replaces the starting 0, so a tower whose floors all lie above 0 is measured
    // from its own lowest floor. Floors at 6 and 9 with water at 1 give a foot at 1 - 3 = -2.
    lowest = i == 0 ? h : std::min(lowest, h);
  }
  return std::min(lowest, level.water.height) - kFootBelowLowestFloor;
}

WorldBox StageSlab(const LevelData& level, int index) {
  const StageData& stage = level.stages[static_cast<size_t>(index)];
  const float top = StageHeight(stage);
  // Without a depth of its own the slab reaches down to the tower's foot: a top at 6 over a foot
  // at -2 gives a depth of 8 and a centre at y = 2. The index must be that of an existing stage.
  const float depth = stage.depth ? *stage.depth : std::max(top - TowerFoot(level), 0.5f);
  return {{stage.position.x, top - depth * 0.5f, stage.position.z}, {stage.size.x, depth, stage.size.y}, 0};
}

// Stages have no heading, so plain distances along x and z are enough. A point exactly on the edge
// counts as on the floor, unlike in WorldBox::Contains.
bool OnFloor(const StageData& stage, const glm::vec2& xz, float margin) {
  return std::abs(xz.x - stage.position.x) <= stage.size.x * 0.5f - margin &&
         std::abs(xz.y - stage.position.z) <= stage.size.y * 0.5f - margin;
}

glm::vec3 OnStage(const StageData& stage, const glm::vec2& xz) { return {xz.x, StageHeight(stage), xz.y}; }

glm::vec3 BridgeFoot(const StageData& stage, const BridgeData& bridge) { return OnStage(stage, bridge.position); }

glm::vec3 BridgeTop(const StageData& stage, const BridgeData& bridge) {
  return BridgeFoot(stage, bridge) + HeadingDirection(bridge.heading) * (kBridgeStepDepth * bridge.length) +
         glm::vec3(0, kBlockHeight * bridge.length, 0);
}

StepSpan BridgeStepSpan(int i, int length) {
  const float from = kBridgeStepDepth * (i - 0.5f);
  // For a length of 4 the spans, in step depths, are -0.5 to 0.5, 0.5 to 1.5, 1.5 to 2.5 and 2.5
  // to 4. The last tread is half a step longer so that no gap is left before BridgeTop.
  const float to = i + 1 == length ? kBridgeStepDepth * length : kBridgeStepDepth * (i + 0.5f);
  return {from, to};
}

WorldBox BridgeStep(const StageData& stage, const BridgeData& bridge, int i) {
  // Step 0 is already one block high, so the last step's tread is level with BridgeTop. The centre
  // sits at half the tread's height, which puts the box's bottom on the stage floor.
  const float tread = kBlockHeight * (i + 1);
  const StepSpan span = BridgeStepSpan(i, bridge.length);
  const glm::vec3 foot = BridgeFoot(stage, bridge);
  const glm::vec3 along = HeadingDirection(bridge.heading) * ((span.from + span.to) * 0.5f);
  return {foot + along + glm::vec3(0, tread * 0.5f, 0), {bridge.width, tread, span.to - span.from}, bridge.heading};
}

WorldBox BridgeVolume(const StageData& stage, const BridgeData& bridge) {
  const float length = kBridgeStepDepth * bridge.length;
  // The extra 2.5 is the room above the highest tread. The volume starts at the foot itself, while
  // the first step's box starts half a step before it.
  const float height = kBlockHeight * bridge.length + 2.5f;
  const glm::vec3 foot = BridgeFoot(stage, bridge);
  return {foot + HeadingDirection(bridge.heading) * (length * 0.5f) + glm::vec3(0, height * 0.5f, 0),
          {bridge.width, height, length},
          bridge.heading};
}

WorldBox Wall(const StageData& stage, const WallData& wall) {
  const glm::vec3 foot = OnStage(stage, wall.position);
  return {foot + glm::vec3(0, wall.size.y * 0.5f, 0), wall.size, wall.heading};
}

namespace {

// The corners run around the rectangle in order. Clip and PolygonArea need neighbouring entries to
// be joined by a side, and Penetration takes its two side directions from the first three corners.
std::vector<glm::vec2> Corners(const WorldBox& box) {
  const glm::vec2 c{box.center.x, box.center.z};
  const glm::vec2 h{box.size.x * 0.5f, box.size.z * 0.5f};
  return {c + Turn({-h.x, -h.y}, box.yaw), c + Turn({h.x, -h.y}, box.yaw), c + Turn({h.x, h.y}, box.yaw),
          c + Turn({-h.x, h.y}, box.yaw)};
}

float Cross(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// The shoelace sum is positive or negative depending on the winding, hence the absolute value.
float PolygonArea(const std::vector<glm::vec2>& p) {
  float sum = 0;
  for (size_t i = 0; i < p.size(); ++i) sum += Cross(p[i], p[(i + 1) % p.size()]);
  return std::abs(sum) * 0.5f;
}

// Clips a convex polygon by the convex polygon `clip` (both counter-clockwise or both
// clockwise), Sutherland-Hodgman.
std::vector<glm::vec2> Clip(std::vector<glm::vec2> poly, const std::vector<glm::vec2>& clip) {
  // The turn at the second corner gives the winding, and with its sign the inside test below works
  // for either one. The clip polygon needs at least three points.
  const float orientation = Cross(clip[1] - clip[0], clip[2] - clip[1]) >= 0 ? 1.0f : -1.0f;
  for (size_t e = 0; e < clip.size() && !poly.empty(); ++e) {
    const glm::vec2 a = clip[e], b = clip[(e + 1) % clip.size()];
    auto inside = [&](const glm::vec2& p) { return orientation * Cross(b - a, p - a) >= 0; };
    std::vector<glm::vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
      const bool pin = inside(p), qin = inside(q);
      if (pin) out.push_back(p);
      if (pin != qin) {
        const float dp = Cross(b - a, p - a), dq = Cross(b - a, q - a);
        // The side is cut where its distance to the clip line reaches zero: with dp = 3 and dq =
        // -1 that is 3 / 4 of the way from p to q. The two ends lie on different sides here, so
        // the divisor is not zero.
        out.push_back(p + (q - p) * (dp / (dp - dq)));
      }
    }
    poly = std::move(out);
  }
  return poly;
}

// How deep two turned rectangles press into each other along the axis that separates them
// best (0 or less: apart).
float Penetration(const std::vector<glm::vec2>& a, const std::vector<glm::vec2>& b) {
  float least = std::numeric_limits<float>::max();
  // Opposite sides of a rectangle are parallel, so two sides from each shape give all the axes
  // that can separate them.
  for (const auto* shape : {&a, &b})
    for (size_t e = 0; e < 2; ++e) {
      const glm::vec2 edge = (*shape)[e + 1] - (*shape)[e];
      const float len = glm::length(edge);
      // A side without length has no direction, and dividing by it would spoil the axis.
      if (len <= 0) continue;
      const glm::vec2 axis{-edge.y / len, edge.x / len};
      float aMin = std::numeric_limits<float>::max(), aMax = std::numeric_limits<float>::lowest();
      float bMin = aMin, bMax = aMax;
      for (const glm::vec2& p : a) aMin = std::min(aMin, glm::dot(p, axis)), aMax = std::max(aMax, glm::dot(p, axis));
      for (const glm::vec2& p : b) bMin = std::min(bMin, glm::dot(p, axis)), bMax = std::max(bMax, glm::dot(p, axis));
      // The shared stretch on this axis: 0 to 2 against 1.5 to 3 gives 0.5, and against 3 to 4
      // gives -1, a gap. One axis with a gap is enough to keep the shapes apart, so the least
      // value counts.
      least = std::min(least, std::min(aMax, bMax) - std::max(aMin, bMin));
    }
  return least;
}

}  // namespace

float FootprintOverlap(const WorldBox& a, const WorldBox& b) {
  const std::vector<glm::vec2> shared = Clip(Corners(a), Corners(b));
  // Fewer than three points enclose no area, which covers boxes that lie apart.
  return shared.size() < 3 ? 0 : PolygonArea(shared);
}

bool BlocksOverlap(const BlockPlace& a, const BlockPlace& b) {
  constexpr float kTouch = 0.05f;  // deeper than this, one block stands in the other
  const glm::vec3 size{kBlockWidth, kBlockHeight, kBlockDepth};
  // Both boxes stand at y = 0 because Corners reads just x and z, so the test holds for blocks on
  // the same floor.
  const WorldBox boxA{{a.position.x, 0, a.position.y}, size, a.yaw};
  const WorldBox boxB{{b.position.x, 0, b.position.y}, size, b.yaw};
  return Penetration(Corners(boxA), Corners(boxB)) > kTouch;
}

std::vector<WorldBox> Solids(const LevelData& level) {
  std::vector<WorldBox> solids;
  for (size_t i = 0; i < level.stages.size(); ++i) {
    const StageData& stage = level.stages[i];
    solids.push_back(StageSlab(level, static_cast<int>(i)));
    for (const WallData& w : stage.walls) solids.push_back(Wall(stage, w));
    // The steps go in one by one, not as a BridgeVolume, so the walking room above a stair is not
    // solid.
    for (const BridgeData& b : stage.bridges)
      for (int s = 0; s < b.length; ++s) solids.push_back(BridgeStep(stage, b, s));
  }
  return solids;
}

std::vector<ExpandedBlock> ExpandBlocks(const LevelData& level, int index) {
  const StageData& stage = level.stages[static_cast<size_t>(index)];
  std::vector<ExpandedBlock> out;
  for (size_t i = 0; i < stage.blocks.items.size(); ++i)
    out.push_back({stage.blocks.items[i], ExpandedBlock::Source::Item, static_cast<int>(i), 0});
  for (size_t g = 0; g < stage.blocks.grids.size(); ++g) {
    const BlockGrid& grid = stage.blocks.grids[g];
    int n = 0;
    for (int row = 0; row < grid.rows; ++row)
      for (int col = 0; col < grid.columns; ++col) {
        // Offsets are centred on the grid: four columns spaced 1 apart stand at -1.5, -0.5, 0.5
        // and 1.5 before the grid's yaw turns them.
        const glm::vec2 offset{(col - (grid.columns - 1) * 0.5f) * grid.spacing.x,
                               (row - (grid.rows - 1) * 0.5f) * grid.spacing.y};
        out.push_back({{grid.center + Turn(offset, grid.yaw), grid.yaw}, ExpandedBlock::Source::Grid, static_cast<int>(g), n++});
      }
  }
  if (stage.blocks.scatters.empty()) return out;

  // Scatters keep off the solids (bridges, walls, higher slabs) and off earlier blocks.
  const std::vector<WorldBox> allSolids = Solids(level);
  const float height = StageHeight(stage);
  // Half the block's longer side, used for any heading, so the yaw drawn for a try does not affect
  // whether it fits.
  const float blockRadius = std::max(kBlockWidth, kBlockDepth) * 0.5f;
  constexpr int kTriesPerBlock = 30;
  BlockBuckets taken;
  // Listed and grid blocks are entered first, so scatters make way for them and not the other way
  // round.
  for (const ExpandedBlock& b : out) taken.Add(b.place.position);
  for (size_t s = 0; s < stage.blocks.scatters.size(); ++s) {
    const BlockScatter& scatter = stage.blocks.scatters[s];
    // Each scatter starts its own generator, so the draws of one do not shift those of the next.
    ScatterRandom random(scatter.seed);
    glm::vec4 area = scatter.area.value_or(glm::vec4(stage.position.x - stage.size.x * 0.5f,
                                                     stage.position.z - stage.size.y * 0.5f,
                                                     stage.position.x + stage.size.x * 0.5f,
                                                     stage.position.z + stage.size.y * 0.5f));
    area += glm::vec4(scatter.margin, scatter.margin, -scatter.margin, -scatter.margin);
    // Only the solids near the area can hold a try (the same places come out, found faster).
    const std::vector<WorldBox> solids = SolidsNear(allSolids, area, blockRadius);
    for (int n = 0; n < scatter.count; ++n) {
      glm::vec2 p{0};
      float yaw = 0;
      bool placed = false;
      for (int attempt = 0; attempt < kTriesPerBlock && !placed; ++attempt) {
        // A try takes its draws in the order x, z, yaw. Changing the order or number of draws
        // moves the scattered blocks of existing levels.
        p = {area.x + (area.z - area.x) * random.Next(), area.y + (area.w - area.y) * random.Next()};
        // One of eight headings: a draw of 0.4 gives floor(3.2) = 3, so 135 degrees.
        yaw = std::floor(random.Next() * 8) * 45;
        const glm::vec3 rest{p.x, height + kBlockHeight * 0.5f, p.y};
        // The point tested is the block's middle, half a block above the floor, so the stage's own
        // slab does not count as in the way. The negative margin widens the solids' sides by the
        // block's radius.
        placed = !InsideAnySolid(solids, rest, -blockRadius) && !taken.AnyWithin(p, kScatterSpacing);
      }
      // A crowded scatter keeps its last try, marked; the checker names the block that fails.
      out.push_back({{p, yaw}, ExpandedBlock::Source::Scatter, static_cast<int>(s), n, placed});
      // A block without a free place is entered too, so later blocks also keep away from it.
      taken.Add(p);
    }
  }
  return out;
}

}  // namespace LevelGeometry
}  // namespace Client
