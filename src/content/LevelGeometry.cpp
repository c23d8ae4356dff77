#include "content/LevelGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace Client {
namespace {

using namespace LevelUnits;

// Rotates (x, z) by a heading (the same turn HeadingDirection gives +z).
glm::vec2 Turn(const glm::vec2& v, float headingDegrees) {
  const float a = glm::radians(headingDegrees);
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

// A small generator of the level's own (the engine's generator must not be consumed by
// building a scene, and scatters must come out the same on every load).
class ScatterRandom {
 public:
  explicit ScatterRandom(std::uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {}
  // Uniform in [0, 1).
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t state_;
};

bool InsideAnySolid(const std::vector<WorldBox>& solids, const glm::vec3& p, float margin) {
  return std::any_of(solids.begin(), solids.end(), [&](const WorldBox& b) { return b.Contains(p, margin); });
}

}  // namespace

bool WorldBox::Contains(const glm::vec3& p, float margin) const {
  const glm::vec2 local = Turn({p.x - center.x, p.z - center.z}, -yaw);
  return std::abs(local.x) < size.x * 0.5f - margin && std::abs(local.y) < size.z * 0.5f - margin &&
         std::abs(p.y - center.y) < size.y * 0.5f;
}

namespace LevelGeometry {

glm::vec3 HeadingDirection(float headingDegrees) {
  const float a = glm::radians(headingDegrees);
  return {std::sin(a), 0, std::cos(a)};
}

float StageHeight(const StageData& stage) { return std::round(stage.position.y / kBlockHeight) * kBlockHeight; }

float TowerFoot(const LevelData& level) {
  float lowest = 0;
  for (size_t i = 0; i < level.stages.size(); ++i) {
    const float h = StageHeight(level.stages[i]);
    lowest = i == 0 ? h : std::min(lowest, h);
  }
  return std::min(lowest, level.water.height) - kFootBelowLowestFloor;
}

WorldBox StageSlab(const LevelData& level, int index) {
  const StageData& stage = level.stages[static_cast<size_t>(index)];
  const float top = StageHeight(stage);
  const float depth = stage.depth ? *stage.depth : std::max(top - TowerFoot(level), 0.5f);
  return {{stage.position.x, top - depth * 0.5f, stage.position.z}, {stage.size.x, depth, stage.size.y}, 0};
}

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
  const float to = i + 1 == length ? kBridgeStepDepth * length : kBridgeStepDepth * (i + 0.5f);
  return {from, to};
}

WorldBox BridgeStep(const StageData& stage, const BridgeData& bridge, int i) {
  const float tread = kBlockHeight * (i + 1);
  const StepSpan span = BridgeStepSpan(i, bridge.length);
  const glm::vec3 foot = BridgeFoot(stage, bridge);
  const glm::vec3 along = HeadingDirection(bridge.heading) * ((span.from + span.to) * 0.5f);
  return {foot + along + glm::vec3(0, tread * 0.5f, 0), {bridge.width, tread, span.to - span.from}, bridge.heading};
}

WorldBox BridgeVolume(const StageData& stage, const BridgeData& bridge) {
  const float length = kBridgeStepDepth * bridge.length;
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

std::vector<WorldBox> Solids(const LevelData& level) {
  std::vector<WorldBox> solids;
  for (size_t i = 0; i < level.stages.size(); ++i) {
    const StageData& stage = level.stages[i];
    solids.push_back(StageSlab(level, static_cast<int>(i)));
    for (const WallData& w : stage.walls) solids.push_back(Wall(stage, w));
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
        const glm::vec2 offset{(col - (grid.columns - 1) * 0.5f) * grid.spacing.x,
                               (row - (grid.rows - 1) * 0.5f) * grid.spacing.y};
        out.push_back({{grid.center + Turn(offset, grid.yaw), grid.yaw}, ExpandedBlock::Source::Grid, static_cast<int>(g), n++});
      }
  }
  if (stage.blocks.scatters.empty()) return out;

  // Scatters keep off the solids (bridges, walls, higher slabs) and off earlier blocks.
  const std::vector<WorldBox> solids = Solids(level);
  const float height = StageHeight(stage);
  const float blockRadius = std::max(kBlockWidth, kBlockDepth) * 0.5f;
  constexpr float kSpacing = 0.9f;  // between block centres
  constexpr int kTriesPerBlock = 30;
  for (size_t s = 0; s < stage.blocks.scatters.size(); ++s) {
    const BlockScatter& scatter = stage.blocks.scatters[s];
    ScatterRandom random(scatter.seed);
    glm::vec4 area = scatter.area.value_or(glm::vec4(stage.position.x - stage.size.x * 0.5f,
                                                     stage.position.z - stage.size.y * 0.5f,
                                                     stage.position.x + stage.size.x * 0.5f,
                                                     stage.position.z + stage.size.y * 0.5f));
    area += glm::vec4(scatter.margin, scatter.margin, -scatter.margin, -scatter.margin);
    for (int n = 0; n < scatter.count; ++n) {
      glm::vec2 p{0};
      float yaw = 0;
      bool placed = false;
      for (int attempt = 0; attempt < kTriesPerBlock && !placed; ++attempt) {
        p = {area.x + (area.z - area.x) * random.Next(), area.y + (area.w - area.y) * random.Next()};
        yaw = std::floor(random.Next() * 8) * 45;
        const glm::vec3 rest{p.x, height + kBlockHeight * 0.5f, p.y};
        placed = !InsideAnySolid(solids, rest, -blockRadius) &&
                 std::none_of(out.begin(), out.end(), [&](const ExpandedBlock& b) {
                   return glm::distance(b.place.position, p) < kSpacing;
                 });
      }
      // A crowded scatter keeps its last try; the checker then names the block that fails.
      out.push_back({{p, yaw}, ExpandedBlock::Source::Scatter, static_cast<int>(s), n});
    }
  }
  return out;
}

}  // namespace LevelGeometry
}  // namespace Client
