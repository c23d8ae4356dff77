#include "content/LevelReach.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <tuple>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "content/LevelGeometry.h"

namespace Client::LevelReach {
namespace {

using namespace LevelUnits;
namespace Geo = LevelGeometry;

constexpr float kBodyClearance = 1.7f;  // a runner walks under a floor only with this much room
constexpr float kPickUpReach = 0.6f;    // a block is picked up from this far
constexpr float kCrownReach = 1.1f;     // the crown's trigger and the body's radius
constexpr float kWayReach = 0.75f;      // how far from a stair's ends a free cell may lie
constexpr int kBlocked = -2;
constexpr int kFree = -1;

// A box's footprint grown by `grow`: a floor point is turned by the box's heading (as
// LevelGeometry turns boxes), with the turn's sine and cosine worked out once per box.
class Footprint {
 public:
  Footprint(const WorldBox& box, float grow)
      : box_(box), grow_(grow), cos_(std::cos(glm::radians(-box.yaw))), sin_(std::sin(glm::radians(-box.yaw))) {}
  // True when the floor point lies inside.
  bool Contains(const glm::vec2& p) const {
    const glm::vec2 v{p.x - box_.center.x, p.y - box_.center.z};
    const glm::vec2 local{v.x * cos_ + v.y * sin_, -v.x * sin_ + v.y * cos_};
    return std::abs(local.x) <= box_.size.x * 0.5f + grow_ && std::abs(local.y) <= box_.size.z * 0.5f + grow_;
  }

 private:
  const WorldBox& box_;
  float grow_, cos_, sin_;
};

// One floor cut into cells; each cell is blocked or belongs to a region (the cells a runner
// walks between without leaving the floor).
struct FloorGrid {
  float x0 = 0, z0 = 0;
  int nx = 0, nz = 0;
  std::vector<int> cells;
  int regions = 0;

  glm::vec2 Center(int ix, int iz) const { return {x0 + (ix + 0.5f) * kCellSize, z0 + (iz + 0.5f) * kCellSize}; }
  bool IndexOf(const glm::vec2& p, int& ix, int& iz) const {
    const float fx = (p.x - x0) / kCellSize, fz = (p.y - z0) / kCellSize;
    if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(nx) && fz < static_cast<float>(nz))) return false;
    ix = static_cast<int>(fx);
    iz = static_cast<int>(fz);
    return true;
  }
  int& At(int ix, int iz) { return cells[static_cast<size_t>(iz) * static_cast<size_t>(nx) + static_cast<size_t>(ix)]; }
  int At(int ix, int iz) const { return cells[static_cast<size_t>(iz) * static_cast<size_t>(nx) + static_cast<size_t>(ix)]; }
  // The region of the cell at p, or -1 when it is blocked or off the floor.
  int RegionAt(const glm::vec2& p) const {
    int ix = 0, iz = 0;
    if (!IndexOf(p, ix, iz)) return -1;
    return std::max(At(ix, iz), -1);
  }
  // The region of the free cell nearest to p within `reach`, or -1.
  int RegionNear(const glm::vec2& p, float reach) const {
    const int r = static_cast<int>(std::ceil(reach / kCellSize));
    int ix = 0, iz = 0;
    const float fx = std::floor((p.x - x0) / kCellSize), fz = std::floor((p.y - z0) / kCellSize);
    if (!(std::abs(fx) < 1e7f && std::abs(fz) < 1e7f)) return -1;
    ix = static_cast<int>(fx);
    iz = static_cast<int>(fz);
    int best = -1;
    float bestDistance = reach;
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = ix + dx, z = iz + dz;
        if (x < 0 || z < 0 || x >= nx || z >= nz || At(x, z) < 0) continue;
        const float d = glm::distance(Center(x, z), p);
        if (d <= bestDistance) {
          bestDistance = d;
          best = At(x, z);
        }
      }
    return best;
  }
};

class Explorer {
 public:
  explicit Explorer(const LevelData& level) : level_(level) {}

  Result Run() {
    Result result;
    if (level_.stages.empty()) return result;
    // Which slab stands in the way on which floor, for every pair at once: the floor edges
    // ask it for every border cell.
    const size_t n = level_.stages.size();
    slabBlocks_.assign(n * n, false);
    for (size_t k = 0; k < n; ++k)
      for (size_t i = 0; i < n; ++i) slabBlocks_[k * n + i] = WorkOutSlabBlocks(k, i);
    for (size_t i = 0; i < level_.stages.size(); ++i) grids_.push_back(BuildGrid(i));
    for (size_t i = 0; i < grids_.size(); ++i) {
      offsets_.push_back(nodeCount_);
      nodeCount_ += grids_[i].regions;
    }
    blocks_.assign(static_cast<size_t>(nodeCount_), 0);
    stageOf_.assign(static_cast<size_t>(nodeCount_), 0);
    for (size_t i = 0; i < grids_.size(); ++i)
      for (int r = 0; r < grids_[i].regions; ++r) stageOf_[static_cast<size_t>(offsets_[i] + r)] = static_cast<int>(i);
    CountBlocks();
    for (size_t i = 0; i < grids_.size(); ++i) {
      AddFloorEdges(i);
      AddStairEdges(i);
    }
    const int start = grids_[0].RegionNear(level_.player.position, kWayReach);
    if (start < 0) return result;
    Spread(offsets_[0] + start);

    const size_t top = grids_.size() - 1;
    const int crown = grids_[top].RegionNear(level_.crown, kCrownReach);
    result.crownReached = crown >= 0 && carry_[static_cast<size_t>(offsets_[top] + crown)] >= 0;
    for (int n = 0; n < nodeCount_; ++n) {
      const int c = carry_[static_cast<size_t>(n)];
      if (c < 0) continue;
      const int s = stageOf_[static_cast<size_t>(n)];
      if (s > result.highestStage || (s == result.highestStage && c > result.blocksThere)) {
        result.highestStage = s;
        result.blocksThere = c;
      }
    }
    return result;
  }

 private:
  struct Edge {
    int to = 0;
    int need = 0;  // blocks the stack must hold
    int cost = 0;  // blocks spent on the way
    bool operator<(const Edge& o) const { return std::tie(to, need, cost) < std::tie(o.to, o.need, o.cost); }
  };

  float Height(size_t i) const { return Geo::StageHeight(level_.stages[i]); }

  // The slab of stage k stands in the way on stage i's floor: higher, and reaching down
  // below a body's height over it.
  bool SlabBlocks(size_t k, size_t i) const { return slabBlocks_[k * level_.stages.size() + i]; }
  bool WorkOutSlabBlocks(size_t k, size_t i) const {
    if (k == i || Height(k) <= Height(i)) return false;
    const WorldBox slab = Geo::StageSlab(level_, static_cast<int>(k));
    return slab.center.y - slab.size.y * 0.5f < Height(i) + kBodyClearance;
  }

  void Block(FloorGrid& g, const WorldBox& box, float grow) {
    const float r = 0.5f * std::sqrt(box.size.x * box.size.x + box.size.z * box.size.z) + grow;
    const int x0 = std::max(0, static_cast<int>(std::floor((box.center.x - r - g.x0) / kCellSize)));
    const int z0 = std::max(0, static_cast<int>(std::floor((box.center.z - r - g.z0) / kCellSize)));
    const int x1 = std::min(g.nx - 1, static_cast<int>(std::floor((box.center.x + r - g.x0) / kCellSize)));
    const int z1 = std::min(g.nz - 1, static_cast<int>(std::floor((box.center.z + r - g.z0) / kCellSize)));
    const Footprint footprint(box, grow);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        if (footprint.Contains(g.Center(x, z))) g.At(x, z) = kBlocked;
  }

  // Boxes far off the floor are skipped before their cells are looked at.
  static bool Near(const FloorGrid& g, const WorldBox& box, float grow) {
    const float r = 0.5f * std::sqrt(box.size.x * box.size.x + box.size.z * box.size.z) + grow;
    return box.center.x + r >= g.x0 && box.center.x - r <= g.x0 + g.nx * kCellSize && box.center.z + r >= g.z0 &&
           box.center.z - r <= g.z0 + g.nz * kCellSize;
  }

  FloorGrid BuildGrid(size_t i) {
    const StageData& stage = level_.stages[i];
    FloorGrid g;
    g.x0 = stage.position.x - stage.size.x * 0.5f;
    g.z0 = stage.position.z - stage.size.y * 0.5f;
    g.nx = std::max(1, static_cast<int>(std::ceil(stage.size.x / kCellSize)));
    g.nz = std::max(1, static_cast<int>(std::ceil(stage.size.y / kCellSize)));
    g.cells.assign(static_cast<size_t>(g.nx) * static_cast<size_t>(g.nz), kFree);
    for (const WallData& w : stage.walls) Block(g, Geo::Wall(stage, w), kBodyRadius);
    for (const BridgeData& b : stage.bridges) Block(g, Geo::BridgeVolume(stage, b), kBodyRadius);
    for (size_t k = 0; k < level_.stages.size(); ++k) {
      if (!SlabBlocks(k, i)) continue;
      const WorldBox slab = Geo::StageSlab(level_, static_cast<int>(k));
      if (Near(g, slab, 0)) Block(g, slab, 0);
    }
    // Off the grid's last row and column lies outside the floor.
    for (int z = 0; z < g.nz; ++z)
      for (int x = 0; x < g.nx; ++x)
        if (g.At(x, z) == kFree && !Geo::OnFloor(stage, g.Center(x, z))) g.At(x, z) = kBlocked;
    FillRegions(g);
    return g;
  }

  static void FillRegions(FloorGrid& g) {
    std::vector<std::pair<int, int>> stack;
    for (int z = 0; z < g.nz; ++z)
      for (int x = 0; x < g.nx; ++x) {
        if (g.At(x, z) != kFree) continue;
        const int id = g.regions++;
        g.At(x, z) = id;
        stack.push_back({x, z});
        while (!stack.empty()) {
          const auto [cx, cz] = stack.back();
          stack.pop_back();
          const int next[4][2] = {{cx + 1, cz}, {cx - 1, cz}, {cx, cz + 1}, {cx, cz - 1}};
          for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= g.nx || n[1] >= g.nz || g.At(n[0], n[1]) != kFree) continue;
            g.At(n[0], n[1]) = id;
            stack.push_back({n[0], n[1]});
          }
        }
      }
  }

  void CountBlocks() {
    for (size_t i = 0; i < grids_.size(); ++i)
      for (const auto& b : Geo::ExpandBlocks(level_, static_cast<int>(i))) {
        const int r = grids_[i].RegionNear(b.place.position, kPickUpReach);
        if (r >= 0) ++blocks_[static_cast<size_t>(offsets_[i] + r)];
        ++totalBlocks_;
      }
  }

  // The stage whose floor is the ground at p for a runner standing on stage `from`: the
  // highest floor there that does not leave room to walk under it.
  int GroundAt(const glm::vec2& p, size_t from) const {
    int best = -1;
    for (size_t k = 0; k < level_.stages.size(); ++k) {
      if (!Geo::OnFloor(level_.stages[k], p)) continue;
      if (k != from && Height(k) > Height(from) && !SlabBlocks(k, from)) continue;
      if (best < 0 || Height(k) > Height(static_cast<size_t>(best))) best = static_cast<int>(k);
    }
    return best;
  }

  // Where a free cell borders something else, a runner steps onto another floor: up a
  // ledge its stack reaches, or down.
  void AddFloorEdges(size_t i) {
    const FloorGrid& g = grids_[i];
    std::vector<int> ground(level_.stages.size());
    for (int z = 0; z < g.nz; ++z)
      for (int x = 0; x < g.nx; ++x) {
        const int region = g.At(x, z);
        if (region < 0) continue;
        const int next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
        for (const auto& n : next) {
          if (n[0] >= 0 && n[1] >= 0 && n[0] < g.nx && n[1] < g.nz && g.At(n[0], n[1]) >= 0) continue;
          // A step across: the next cell, or one further over a hairline gap between floors.
          const glm::vec2 from = g.Center(x, z), step = g.Center(n[0], n[1]) - from;
          int k = -1, there = -1;
          for (const float reach : {1.0f, 2.0f}) {
            const glm::vec2 p = from + step * reach;
            k = GroundAt(p, i);
            if (k < 0) continue;
            if (static_cast<size_t>(k) != i) there = grids_[static_cast<size_t>(k)].RegionAt(p);
            break;
          }
          if (k < 0 || static_cast<size_t>(k) == i || there < 0) continue;
          const float rise = Height(static_cast<size_t>(k)) - Height(i);
          const int need = rise > 0 ? static_cast<int>(std::ceil(rise / kBlockHeight - 0.01f)) : 0;
          AddEdge(offsets_[i] + region, {offsets_[static_cast<size_t>(k)] + there, need, 0});
        }
      }
  }

  // A stair leads from the floor in front of its foot to the next floor past its top, for
  // one block per step.
  void AddStairEdges(size_t i) {
    if (i + 1 >= level_.stages.size()) return;
    const StageData& stage = level_.stages[i];
    for (const BridgeData& b : stage.bridges) {
      const glm::vec3 dir = Geo::HeadingDirection(b.heading);
      const glm::vec2 d{dir.x, dir.z};
      const glm::vec3 top = Geo::BridgeTop(stage, b);
      const int foot = grids_[i].RegionNear(b.position - d * (kBodyRadius + kCellSize), kWayReach + kBodyRadius);
      const int land = grids_[i + 1].RegionNear(glm::vec2(top.x, top.z) + d * kCellSize, kWayReach + kBodyRadius);
      if (foot < 0 || land < 0) continue;
      AddEdge(offsets_[i] + foot, {offsets_[i + 1] + land, b.length, b.length});
    }
  }

  void AddEdge(int from, const Edge& e) {
    if (edges_.size() < static_cast<size_t>(nodeCount_)) edges_.resize(static_cast<size_t>(nodeCount_));
    edges_[static_cast<size_t>(from)].insert(e);
  }

  // The most blocks a runner can hold on arriving in each region, from the start onward.
  void Spread(int start) {
    carry_.assign(static_cast<size_t>(nodeCount_), -1);
    edges_.resize(static_cast<size_t>(nodeCount_));
    const int cap = totalBlocks_;
    std::deque<int> queue;
    carry_[static_cast<size_t>(start)] = std::min(cap, blocks_[static_cast<size_t>(start)]);
    queue.push_back(start);
    while (!queue.empty()) {
      const int n = queue.front();
      queue.pop_front();
      const int have = carry_[static_cast<size_t>(n)];
      for (const Edge& e : edges_[static_cast<size_t>(n)]) {
        if (have < e.need) continue;
        const int arrive = std::min(cap, have - e.cost + blocks_[static_cast<size_t>(e.to)]);
        if (arrive <= carry_[static_cast<size_t>(e.to)]) continue;
        carry_[static_cast<size_t>(e.to)] = arrive;
        queue.push_back(e.to);
      }
    }
  }

  const LevelData& level_;
  std::vector<bool> slabBlocks_;  // [k * stages + i]: SlabBlocks(k, i)
  std::vector<FloorGrid> grids_;
  std::vector<int> offsets_;  // the first node of each stage's regions
  int nodeCount_ = 0;
  std::vector<int> blocks_;   // free blocks per node
  std::vector<int> stageOf_;
  int totalBlocks_ = 0;
  std::vector<std::set<Edge>> edges_;
  std::vector<int> carry_;
};

}  // namespace

Result Explore(const LevelData& level) { return Explorer(level).Run(); }

}  // namespace Client::LevelReach
