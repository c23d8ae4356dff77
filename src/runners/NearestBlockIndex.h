#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace Client {

// The children of a transform (a stage's free blocks) on a uniform grid in x and z, so that
// the nearest one to a point is found by looking at the cells around it instead of at every
// child. It gives the answer of a scan of all children: the least world distance, and of
// equally near children the earliest. A grid is kept per parent. When children were only
// attached (blocks respawned or laid back: Transform::childrenAttached), the new ones are the
// last children and only they are added. When a child moved or the children were reordered
// (Transform::childrenChanges), one walk over the children brings the grid up to date:
// children that left go, moved ones change cells. Only a reordering, a child outside the
// grid's area or a grid grown to twice its size build it anew. Children that left (or were
// attached again) are passed over until then.
class NearestBlockIndex {
 public:
  // The nearest child of `parent` to `point` for which `skip` is false; null when none.
  template <class Skip>
  engine::Transform* Nearest(const engine::Transform* parent, const glm::vec3& point, const Skip& skip);
  engine::Transform* Nearest(const engine::Transform* parent, const glm::vec3& point) {
    return Nearest(parent, point, [](const engine::Transform*) { return false; });
  }

 private:
  struct Entry {
    engine::Ref<engine::Transform> child;
    glm::vec3 position;
    int order;  // rises with the place among the children
    int cell;   // -1: at no finite place, never chosen
    std::uint64_t attachSerial;  // the child's, when it came in: attached again, it is another entry
  };
  // An entry in its cell, with what a query weighs it by at hand: a query reads the cells
  // around the point and only the entries of the children that would be nearest so far.
  struct CellItem {
    glm::vec3 position;
    int order;
    int slot;
  };
  struct Grid {
    engine::Ref<engine::Transform> parent;
    std::uint64_t changes = 0;
    std::uint64_t attached = 0;  // the parent's childrenAttached at the last update
    std::uint64_t serial = 0;    // the last attach serial at the last update
    glm::vec2 origin{0};
    float cell = 1;
    int columns = 0, rows = 0;
    std::vector<Entry> entries;    // slots; free ones are listed in `freeSlots`
    std::vector<int> freeSlots;
    std::vector<int> sequence;     // the slots of the children, in the children's order
    std::vector<std::vector<CellItem>> cells;  // entries by cell
    int nextOrder = 0;
    size_t builtCount = 0;  // children when the grid was laid out
  };
  Grid& GridOf(const engine::Transform* parent);
  static void Build(Grid& grid, const engine::Transform* parent);
  static bool Follow(Grid& grid, const engine::Transform* parent);
  static bool Append(Grid& grid, const engine::Transform* parent);
  static void MarkUpToDate(Grid& grid, const engine::Transform* parent);
  static int CellAt(const Grid& grid, const glm::vec3& p);  // -1 outside the grid or not finite
  static int AddEntry(Grid& grid, engine::Transform* child, const glm::vec3& p, int cell);
  static void RemoveEntry(Grid& grid, int slot);
  static void MoveEntry(Grid& grid, int slot, const glm::vec3& p, int cell);
  static void TakeOutOfCell(Grid& grid, int slot);

  std::unordered_map<const engine::Transform*, Grid> grids_;
};

template <class Skip>
engine::Transform* NearestBlockIndex::Nearest(const engine::Transform* parent, const glm::vec3& point, const Skip& skip) {
  if (!parent || parent->childCount() == 0) return nullptr;
  const Grid& grid = GridOf(parent);
  if (grid.columns == 0) return nullptr;
  const int cx = static_cast<int>(std::floor(std::clamp((point.x - grid.origin.x) / grid.cell, -1e6f, 1e6f)));
  const int cz = static_cast<int>(std::floor(std::clamp((point.z - grid.origin.y) / grid.cell, -1e6f, 1e6f)));
  const int lastX = grid.columns - 1, lastZ = grid.rows - 1;
  // Ring k holds the cells k steps (in the larger of x and z) from the point's cell: none of
  // them lies nearer than k - 1 cells. The first ring that reaches the grid, up to the last.
  const int first = std::max({0, -cx, cx - lastX, -cz, cz - lastZ});
  const int last = std::max({std::abs(cx), std::abs(cx - lastX), std::abs(cz), std::abs(cz - lastZ)});
  engine::Transform* best = nullptr;
  float bestDistance = 0;
  int bestOrder = 0;
  auto visit = [&](int x, int z) {
    for (const CellItem& item : grid.cells[static_cast<size_t>(z * grid.columns + x)]) {
      const float distance = glm::distance(item.position, point);
      if (!(distance < std::numeric_limits<float>::max())) continue;  // as the scan: never chosen
      if (best && !(distance < bestDistance || (distance == bestDistance && item.order < bestOrder))) continue;
      // Only a child that would be the best so far is looked at (its place in memory is far).
      const Entry& e = grid.entries[static_cast<size_t>(item.slot)];
      engine::Transform* child = e.child.get();
      if (!child || child->parent() != parent || child->attachSerial() != e.attachSerial || skip(child))
        continue;  // gone (or attached again) since the grid took it
      best = child;
      bestDistance = distance;
      bestOrder = item.order;
    }
  };
  for (int k = first; k <= last; ++k) {
    if (best && bestDistance < static_cast<float>(k - 1) * grid.cell) break;  // ties still look on
    for (int z = std::max(0, cz - k); z <= std::min(lastZ, cz + k); ++z) {
      if (z == cz - k || z == cz + k) {
        for (int x = std::max(0, cx - k); x <= std::min(lastX, cx + k); ++x) visit(x, z);
      } else {
        if (cx - k >= 0) visit(cx - k, z);
        if (k > 0 && cx + k <= lastX) visit(cx + k, z);
      }
    }
  }
  return best;
}

}  // namespace Client
