#include "runners/NearestBlockIndex.h"

#include <iterator>

namespace Client {

NearestBlockIndex::Grid& NearestBlockIndex::GridOf(const engine::Transform* parent) {
  auto it = grids_.find(parent);
  if (it != grids_.end() && it->second.parent.get() == parent) {
    Grid& grid = it->second;
    if (grid.changes != parent->childrenChanges() && !Append(grid, parent) && !Follow(grid, parent))
      Build(grid, parent);
    return grid;
  }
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
  grid.entries.clear();
  grid.freeSlots.clear();
  grid.sequence.clear();
  grid.nextOrder = 0;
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
  MarkUpToDate(grid, parent);
  grid.builtCount = children.size();
  if (children.empty() || lo.x > hi.x) return;
  const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-3f));
  const float count = static_cast<float>(children.size());
  grid.cell = std::max(std::sqrt(span.x * span.y * 2 / count), std::max(span.x, span.y) / 1024);
  grid.origin = lo;
  grid.columns = static_cast<int>(span.x / grid.cell) + 1;
  grid.rows = static_cast<int>(span.y / grid.cell) + 1;
  grid.cells.resize(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows));
  grid.entries.reserve(children.size());
  grid.sequence.reserve(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const glm::vec3& p = positions[i];
    // A child at no finite place is never nearest; the scan would not choose it either.
    int cell = -1;
    if (std::isfinite(p.x) && std::isfinite(p.z)) {
      const int x = std::clamp(static_cast<int>((p.x - lo.x) / grid.cell), 0, grid.columns - 1);
      const int z = std::clamp(static_cast<int>((p.z - lo.y) / grid.cell), 0, grid.rows - 1);
      cell = z * grid.columns + x;
    }
    grid.sequence.push_back(AddEntry(grid, children[i], p, cell));
  }
}

int NearestBlockIndex::CellAt(const Grid& grid, const glm::vec3& p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.z) || grid.columns == 0) return -1;
  const float fx = (p.x - grid.origin.x) / grid.cell;
  const float fz = (p.z - grid.origin.y) / grid.cell;
  if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(grid.columns) && fz < static_cast<float>(grid.rows))) return -1;
  const int x = std::min(static_cast<int>(fx), grid.columns - 1);
  const int z = std::min(static_cast<int>(fz), grid.rows - 1);
  return z * grid.columns + x;
}

int NearestBlockIndex::AddEntry(Grid& grid, engine::Transform* child, const glm::vec3& p, int cell) {
  int slot;
  if (grid.freeSlots.empty()) {
    slot = static_cast<int>(grid.entries.size());
    grid.entries.push_back({child, p, grid.nextOrder++, cell, child->attachSerial()});
  } else {
    slot = grid.freeSlots.back();
    grid.freeSlots.pop_back();
    grid.entries[static_cast<size_t>(slot)] = {child, p, grid.nextOrder++, cell, child->attachSerial()};
  }
  if (cell >= 0) grid.cells[static_cast<size_t>(cell)].push_back({p, grid.entries[static_cast<size_t>(slot)].order, slot});
  return slot;
}

void NearestBlockIndex::TakeOutOfCell(Grid& grid, int slot) {
  Entry& e = grid.entries[static_cast<size_t>(slot)];
  if (e.cell < 0) return;
  std::vector<CellItem>& cell = grid.cells[static_cast<size_t>(e.cell)];
  const auto it = std::find_if(cell.begin(), cell.end(), [slot](const CellItem& item) { return item.slot == slot; });
  if (it != cell.end()) {
    *it = cell.back();
    cell.pop_back();
  }
  e.cell = -1;
}

void NearestBlockIndex::RemoveEntry(Grid& grid, int slot) {
  TakeOutOfCell(grid, slot);
  grid.entries[static_cast<size_t>(slot)].child = nullptr;
  grid.freeSlots.push_back(slot);
}

void NearestBlockIndex::MoveEntry(Grid& grid, int slot, const glm::vec3& p, int cell) {
  TakeOutOfCell(grid, slot);
  Entry& e = grid.entries[static_cast<size_t>(slot)];
  e.position = p;
  e.cell = cell;
  if (cell >= 0) grid.cells[static_cast<size_t>(cell)].push_back({p, e.order, slot});
}

// Brings the grid up to date with the children in one walk over them: the children it knows
// must still come in its order (those that left are dropped on the way), new ones may follow
// at the end. False when the children were reordered, a child came in among the others, or a
// child lies outside the grid's area: then the grid is built anew.
bool NearestBlockIndex::Follow(Grid& grid, const engine::Transform* parent) {
  const std::vector<engine::Transform*>& children = parent->children();
  if (children.size() > 2 * grid.builtCount + 16) return false;  // cells would grow crowded
  size_t known = 0, kept = 0, i = 0;
  for (; i < children.size() && known < grid.sequence.size(); ++i) {
    engine::Transform* child = children[i];
    // Known children before this one that are no longer children have left.
    while (known < grid.sequence.size()) {
      const int slot = grid.sequence[known];
      const Entry& e = grid.entries[static_cast<size_t>(slot)];
      const engine::Transform* k = e.child.get();
      const bool stays = k && k->parent() == parent && k->attachSerial() == e.attachSerial;
      if (stays && k == child) break;
      if (stays) return false;  // reordered, or a child came in among them
      RemoveEntry(grid, slot);
      ++known;
    }
    if (known == grid.sequence.size()) break;  // a new child: the rest are new too
    const int slot = grid.sequence[known++];
    Entry& e = grid.entries[static_cast<size_t>(slot)];
    const glm::vec3 p = child->position();
    if (p != e.position) {  // moved: it changes cells and keeps its place among the children
      const int cell = CellAt(grid, p);
      if (cell < 0 && std::isfinite(p.x) && std::isfinite(p.z)) return false;
      MoveEntry(grid, slot, p, cell);
    }
    grid.sequence[kept++] = slot;
  }
  for (; known < grid.sequence.size(); ++known) RemoveEntry(grid, grid.sequence[known]);
  grid.sequence.resize(kept);
  for (; i < children.size(); ++i) {
    const glm::vec3 p = children[i]->position();
    const int cell = CellAt(grid, p);
    if (cell < 0 && std::isfinite(p.x) && std::isfinite(p.z)) return false;
    grid.sequence.push_back(AddEntry(grid, children[i], p, cell));
  }
  MarkUpToDate(grid, parent);
  return true;
}

void NearestBlockIndex::MarkUpToDate(Grid& grid, const engine::Transform* parent) {
  grid.changes = parent->childrenChanges();
  grid.attached = parent->childrenAttached();
  grid.serial = engine::Transform::LastAttachSerial();
}

// When children were only attached since the last update (each attach counts as one change),
// they are the last children, those attached after the last update: only they are added.
// False when something else changed, a new child lies outside the grid's area, or entries of
// children that left have piled up (the walk of Follow clears them).
bool NearestBlockIndex::Append(Grid& grid, const engine::Transform* parent) {
  const std::uint64_t attached = parent->childrenAttached() - grid.attached;
  if (parent->childrenChanges() - grid.changes != attached) return false;
  const size_t count = static_cast<size_t>(parent->childCount());
  const size_t entries = grid.entries.size() - grid.freeSlots.size();
  if (entries > count + count / 4 + 16) return false;
  // Read from the end of the list: a stage's list may hold the holes of blocks taken since.
  std::vector<engine::Transform*> added;
  parent->ChildrenAttachedAfter(grid.serial, added);
  std::vector<int> cells;
  cells.reserve(added.size());
  for (const engine::Transform* child : added) {
    const glm::vec3 p = child->position();
    const int cell = CellAt(grid, p);
    if (cell < 0 && std::isfinite(p.x) && std::isfinite(p.z)) return false;
    cells.push_back(cell);
  }
  for (size_t i = 0; i < added.size(); ++i)
    grid.sequence.push_back(AddEntry(grid, added[i], added[i]->position(), cells[i]));
  MarkUpToDate(grid, parent);
  return true;
}

}  // namespace Client
