#include "engine/physics/SensorBoxes.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/physics/Collider.h"

namespace engine::physics_internal {
namespace {

// Cells a little larger than a block and a pick-up sphere: each is in one to a few cells.
constexpr btScalar kCellSize = 2;
constexpr int kCellLimit = (1 << 20) - 1;  // cell coordinates are packed in 21 bits each
// A sphere whose bounds cover more cells looks at every box instead; a box that covers more
// is looked at by every sphere.
constexpr long kMaxCellsPerSphere = 512;
constexpr long kMaxCellsPerBox = 256;

int CellCoordinate(btScalar v) {
  const btScalar cell = std::floor(v / kCellSize);
  if (!(cell > -kCellLimit)) return -kCellLimit;  // also NaN
  if (cell > kCellLimit) return kCellLimit;
  return static_cast<int>(cell);
}

std::uint64_t CellKey(int x, int y, int z) {
  const auto pack = [](int v) { return static_cast<std::uint64_t>(v + kCellLimit) & 0x1fffff; };
  return pack(x) << 42 | pack(y) << 21 | pack(z);
}

std::uint64_t KeyOf(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

// A sphere and a box that Bullet's broadphase would hold as a pair, with what the pair keeps:
// the manifold and the poses of its last test.
struct SensorBoxes::Pair {
  Pair(const btCollisionObject* first, const btCollisionObject* second, int dispatcherFlags)
      : first(first), second(second), manifold(first, second, 0, BreakingThreshold(first, second, dispatcherFlags),
                                               std::min(first->getContactProcessingThreshold(),
                                                        second->getContactProcessingThreshold())) {}

  // What the dispatcher gives a new manifold.
  static btScalar BreakingThreshold(const btCollisionObject* a, const btCollisionObject* b, int dispatcherFlags) {
    if (!(dispatcherFlags & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD))
      return gContactBreakingThreshold;
    return std::min(a->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                    b->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
  }

  const btCollisionObject* first;  // the older proxy, as Bullet orders a pair
  const btCollisionObject* second;
  bool tested = false;
  int firstRevision = 0;
  int secondRevision = 0;
  std::uint32_t seen = 0;  // the last step that found the pair
  btPersistentManifold manifold;
};

SensorBoxes::SensorBoxes() = default;
SensorBoxes::~SensorBoxes() = default;

void SensorBoxes::BoundsOf(const btCollisionObject* o, btVector3& lo, btVector3& hi) {
  // What Bullet's world gives the broadphase (btCollisionWorld::updateSingleAabb).
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo -= threshold;
  hi += threshold;
}

// Columns in x and z: boxes lie on floors, and a column holds the few floors above each other.
SensorBoxes::Cells SensorBoxes::CellsOf(const btVector3& lo, const btVector3& hi) {
  return {CellCoordinate(lo.x()), 0, CellCoordinate(lo.z()), CellCoordinate(hi.x()), 0, CellCoordinate(hi.z())};
}

void SensorBoxes::Bin(Box& box) {
  const Cells& k = box.cells;
  box.wide = static_cast<long>(k.x1 - k.x0 + 1) * (k.z1 - k.z0 + 1) > kMaxCellsPerBox;
  if (box.wide) {
    wide_.push_back(box.collider);
    return;
  }
  const Entry entry{{box.lo.x(), box.lo.y(), box.lo.z()}, {box.hi.x(), box.hi.y(), box.hi.z()}, box.collider};
  for (int x = k.x0; x <= k.x1; ++x)
    for (int y = k.y0; y <= k.y1; ++y)
      for (int z = k.z0; z <= k.z1; ++z) grid_[CellKey(x, y, z)].push_back(entry);
}

template <class Fn>
void SensorBoxes::ForEachEntryOf(const Box& box, Fn fn) {
  Collider* c = box.collider;
  const Cells& k = box.cells;
  for (int x = k.x0; x <= k.x1; ++x)
    for (int y = k.y0; y <= k.y1; ++y)
      for (int z = k.z0; z <= k.z1; ++z) {
        const auto it = grid_.find(CellKey(x, y, z));
        if (it == grid_.end()) continue;
        std::vector<Entry>& cell = it->second;
        const auto at = std::find_if(cell.begin(), cell.end(), [c](const Entry& e) { return e.collider == c; });
        if (at != cell.end()) fn(cell, *at);
      }
}

void SensorBoxes::Unbin(const Box& box) {
  if (box.wide) {
    wide_.erase(std::find(wide_.begin(), wide_.end(), box.collider));
    return;
  }
  ForEachEntryOf(box, [](std::vector<Entry>& cell, Entry& at) {
    at = cell.back();
    cell.pop_back();
  });
}

void SensorBoxes::Add(Collider* c, int proxyId) {
  Box box{c, {}, {}, {}, proxyId, LayerOf(c), false};
  BoundsOf(c->object_.get(), box.lo, box.hi);
  box.cells = CellsOf(box.lo, box.hi);
  c->boxSlot_ = static_cast<int>(boxes_.size());
  boxes_.push_back(box);
  Bin(boxes_.back());
  ++layerCounts_[static_cast<size_t>(box.layer)];
}

void SensorBoxes::Remove(Collider* c) {
  if (c->boxSlot_ < 0) return;
  const auto slot = static_cast<size_t>(c->boxSlot_);
  Unbin(boxes_[slot]);
  --layerCounts_[static_cast<size_t>(boxes_[slot].layer)];
  ForgetPairsOf(c);
  boxes_[slot] = boxes_.back();
  boxes_[slot].collider->boxSlot_ = static_cast<int>(slot);
  boxes_.pop_back();
  c->boxSlot_ = -1;
  if (boxes_.empty()) {  // the scene went: its cells go too (the spheres' lists point into them)
    grid_.clear();
    sphereCells_.clear();
  }
}

void SensorBoxes::Moved(Collider* c) {
  Box& box = boxes_[static_cast<size_t>(c->boxSlot_)];
  btVector3 lo, hi;
  BoundsOf(c->object_.get(), lo, hi);
  const Cells cells = CellsOf(lo, hi);
  // A box that stays in its cells (a carried block, moved with its runner every frame) has
  // its bounds rewritten where its entries are. Where an entry sits in a cell does not
  // matter: touches are keyed and sorted before anyone reads them.
  if (cells == box.cells) {
    box.lo = lo;
    box.hi = hi;
    if (!box.wide) Rebound(box);
    return;
  }
  Unbin(box);
  box.lo = lo;
  box.hi = hi;
  box.cells = cells;
  Bin(box);
}

void SensorBoxes::Rebound(const Box& box) {
  const Entry entry{{box.lo.x(), box.lo.y(), box.lo.z()}, {box.hi.x(), box.hi.y(), box.hi.z()}, box.collider};
  ForEachEntryOf(box, [&entry](std::vector<Entry>&, Entry& at) { at = entry; });
}

void SensorBoxes::ForgetPairsOf(const Collider* c) {
  const btCollisionObject* o = c->object_.get();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second->first == o || it->second->second == o)
      it = pairs_.erase(it);
    else
      ++it;
  }
}

void SensorBoxes::SphereGone(const Collider* c) {
  if (!pairs_.empty()) ForgetPairsOf(c);
}

void SensorBoxes::Renumber(btDbvtBroadphase& broadphase) {
  for (Box& box : boxes_) box.proxyId = ++broadphase.m_gid;
  pairs_.clear();
}

const std::vector<std::vector<SensorBoxes::Entry>*>& SensorBoxes::CellListsOf(size_t sphere, const Cells& k) {
  if (sphere >= sphereCells_.size()) sphereCells_.resize(sphere + 1);
  SphereCells& cached = sphereCells_[sphere];
  if (cached.cells == k) return cached.lists;
  cached.cells = k;
  cached.lists.clear();
  for (int x = k.x0; x <= k.x1; ++x)
    for (int y = k.y0; y <= k.y1; ++y)
      for (int z = k.z0; z <= k.z1; ++z) cached.lists.push_back(&grid_[CellKey(x, y, z)]);
  return cached.lists;
}

// The pair's step in Bullet's dispatcher: tested again only when either side moved (or it
// never was), through the same test and manifold; it touches while a point is at distance <= 0.
bool SensorBoxes::Test(Pair& pair) {
  const btCollisionObject* a = pair.first;
  const btCollisionObject* b = pair.second;
  const int ra = a->getUpdateRevisionInternal();
  const int rb = b->getUpdateRevisionInternal();
  if (!pair.tested || ra != pair.firstRevision || rb != pair.secondRevision) {
    const btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    btManifoldResult result(&wa, &wb);
    SphereBoxTouch(&wa, &wb, &pair.manifold, &result);
    pair.tested = true;
    pair.firstRevision = ra;
    pair.secondRevision = rb;
  }
  for (int p = 0; p < pair.manifold.getNumContacts(); ++p)
    if (pair.manifold.getContactPoint(p).getDistance() <= 0) return true;
  return false;
}

void SensorBoxes::Touching(const LayerMatrix& matrix, int dispatcherFlags,
                           const std::vector<SensorSpheres::Member>& spheres, std::vector<std::uint64_t>& keys) {
  ++step_;
  std::uint32_t reach = 0;  // the layers some box meets
  for (size_t layer = 0; layer < layerCounts_.size(); ++layer)
    if (layerCounts_[layer] > 0) reach |= matrix[layer];
  for (size_t sphere = 0; sphere < spheres.size(); ++sphere) {
    const SensorSpheres::Member& s = spheres[sphere];
    const btCollisionObject* so = s.object;
    const btBroadphaseProxy* proxy = s.proxy;
    if (!proxy) continue;
    // The proxy holds the sphere's layer and its bounds as the world last set them (on every
    // move, as BoundsOf works them out): nothing else of the sphere is read unless a box is near.
    if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & reach)) continue;
    const int sphereProxy = proxy->m_uniqueId;
    const btVector3& lo = proxy->m_aabbMin;
    const btVector3& hi = proxy->m_aabbMax;
    const Cells k = CellsOf(lo, hi);
    const float slo[3] = {lo.x(), lo.y(), lo.z()};
    const float shi[3] = {hi.x(), hi.y(), hi.z()};
    const auto meet = [&](Collider* c) {
      const btCollisionObject* bo = c->object_.get();
      const Box& box = boxes_[static_cast<size_t>(c->boxSlot_)];
      // The layers as both came in: a change of either takes its collider out and in again.
      if (!PairWanted(so, bo) || !((matrix[static_cast<size_t>(s.layer)] >> box.layer) & 1u)) return;
      const std::uint64_t key = KeyOf(s.id, c->id());
      std::unique_ptr<Pair>& pair = pairs_[key];
      const bool sphereFirst = sphereProxy < box.proxyId;
      const btCollisionObject* first = sphereFirst ? so : bo;
      const btCollisionObject* second = sphereFirst ? bo : so;
      if (!pair || pair->first != first || pair->second != second)
        pair = std::make_unique<Pair>(first, second, dispatcherFlags);
      pair->seen = step_;
      if (Test(*pair)) keys.push_back(key);
    };
    const long nx = k.x1 - k.x0 + 1;
    const long ny = k.y1 - k.y0 + 1;
    const long nz = k.z1 - k.z0 + 1;
    if (nx * ny * nz > kMaxCellsPerSphere) {
      // A huge sphere: every box is looked at once.
      for (const Box& box : boxes_)
        if (TestAabbAgainstAabb2(lo, hi, box.lo, box.hi)) meet(box.collider);
      continue;
    }
    const std::vector<std::vector<Entry>*>& lists = CellListsOf(sphere, k);
    for (size_t l = 0; l < lists.size(); ++l) {
      // The cell's coordinates, in the order CellListsOf lists them.
      const long i = static_cast<long>(l);
      const long cell[3] = {k.x0 + i / (ny * nz), k.y0 + (i / nz) % ny, k.z0 + i % nz};
      for (const Entry& e : *lists[l]) {
        if (e.lo[0] > shi[0] || e.hi[0] < slo[0] || e.lo[1] > shi[1] || e.hi[1] < slo[1] || e.lo[2] > shi[2] ||
            e.hi[2] < slo[2])
          continue;
        // A box in several cells is taken in one: the cell of the overlap's lowest corner.
        if (CellCoordinate(std::max(e.lo[0], slo[0])) != cell[0] || CellCoordinate(std::max(e.lo[2], slo[2])) != cell[2])
          continue;
        meet(e.collider);
      }
    }
    for (Collider* c : wide_) {
      const Box& box = boxes_[static_cast<size_t>(c->boxSlot_)];
      if (TestAabbAgainstAabb2(lo, hi, box.lo, box.hi)) meet(c);
    }
  }
  // Pairs whose bounds parted: Bullet's manifold would keep no point either.
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second->seen != step_)
      it = pairs_.erase(it);
    else
      ++it;
  }
}

}  // namespace engine::physics_internal
