#include "runners/NearestBlockIndex.h"

#include <iterator>

namespace Client {

NearestBlockIndex::Grid& NearestBlockIndex::GridOf(const engine::Transform* parent) {
  auto it = grids_.find(parent);
  if (it != grids_.end() && it->second.parent.get() == parent && it->second.changes == parent->childrenChanges())
    return it->second;
  if (it == grids_.end()) {
    // Grids of parents that are gone go before a new one comes.
    for (auto i = grids_.begin(); i != grids_.end();) i = i->second.parent ? std::next(i) : grids_.erase(i);
    it = grids_.emplace(parent, Grid{}).first;
  }
  Build(it->second, parent);
  return it->second;
}

// About two children to a cell over the area they cover.
void NearestBlockIndex::Build(Grid& grid, const engine::Transform* parent) {
  grid.parent = const_cast<engine::Transform*>(parent);
  grid.cells.clear();
  grid.columns = grid.rows = 0;
  const std::vector<engine::Transform*>& children = parent->children();
  std::vector<glm::vec3> positions;
  positions.reserve(children.size());
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const engine::Transform* child : children) {
    const glm::vec3 p = child->position();
    positions.push_back(p);
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) continue;
    lo = glm::min(lo, glm::vec2(p.x, p.z));
    hi = glm::max(hi, glm::vec2(p.x, p.z));
  }
  grid.changes = parent->childrenChanges();
  if (children.empty() || lo.x > hi.x) return;
  const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-3f));
  const float count = static_cast<float>(children.size());
  grid.cell = std::max(std::sqrt(span.x * span.y * 2 / count), std::max(span.x, span.y) / 1024);
  grid.origin = lo;
  grid.columns = static_cast<int>(span.x / grid.cell) + 1;
  grid.rows = static_cast<int>(span.y / grid.cell) + 1;
  grid.cells.resize(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows));
  for (size_t i = 0; i < children.size(); ++i) {
    const glm::vec3& p = positions[i];
    // A child at no finite place is never nearest; the scan would not choose it either.
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) continue;
    const int x = std::clamp(static_cast<int>((p.x - lo.x) / grid.cell), 0, grid.columns - 1);
    const int z = std::clamp(static_cast<int>((p.z - lo.y) / grid.cell), 0, grid.rows - 1);
    grid.cells[static_cast<size_t>(z * grid.columns + x)].push_back({children[i], p, static_cast<int>(i)});
  }
}

}  // namespace Client
