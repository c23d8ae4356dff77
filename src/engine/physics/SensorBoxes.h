#pragma once
// Internal to the physics module: box triggers on sensor layers (the free blocks lying on a
// stage), kept out of Bullet's broadphase. Tens of thousands of them rest in its tree, and
// every sphere that moves (a runner's pick-up) walks that tree each step to find the few it
// touches; here they sit in a grid of columns in x and z (they lie on floors, and a column
// holds the few floors above each other), and each step every sphere trigger of a layer they
// meet looks up the columns its bounds cover.
//
// The contacts are Bullet's, to the bit: a pair is tested wherever Bullet's broadphase would
// hold it (their bounds, grown by the contact threshold as Bullet grows them, overlap; farther
// apart a pair's manifold keeps no point), with the pair's own persistent manifold, the
// objects in the order Bullet gives a pair (the older broadphase proxy first: each box draws
// its proxy number from the broadphase as if it were added), the same sphere-box test, and
// only when either side moved since the pair's last test. So the pairs that touch, and the
// trigger events, are the ones Bullet would report.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/SensorSpheres.h"

namespace engine {
class Collider;
}

namespace engine::physics_internal {

class SensorBoxes {
 public:
  SensorBoxes();
  ~SensorBoxes();

  // The box's own object stays out of the world; `proxyId` is the number Bullet's broadphase
  // would have given it.
  void Add(Collider* c, int proxyId);
  void Remove(Collider* c);
  // A sphere trigger leaves the broadphase: its pairs end.
  void SphereGone(const Collider* c);
  // The box's object was given a new pose.
  void Moved(Collider* c);
  bool empty() const { return boxes_.empty(); }
  // A new broadphase: the boxes draw their numbers from it again (after the objects in it) and
  // every pair starts afresh, as Bullet's pairs do.
  void Renumber(btDbvtBroadphase& broadphase);

  // Tests the pairs of the boxes and the spheres (sphere triggers in the broadphase) and
  // appends the keys of those that touch (smaller collider id << 32 | larger id).
  void Touching(const LayerMatrix& matrix, int dispatcherFlags, const std::vector<SensorSpheres::Member>& spheres,
                std::vector<std::uint64_t>& keys);

 private:
  struct Cells {
    int x0, y0, z0, x1, y1, z1;
    bool operator==(const Cells& o) const {
      return x0 == o.x0 && y0 == o.y0 && z0 == o.z0 && x1 == o.x1 && y1 == o.y1 && z1 == o.z1;
    }
  };
  struct Box {
    Collider* collider;
    btVector3 lo, hi;  // Bullet's bounds of the object, grown by the contact threshold
    Cells cells;
    int proxyId;
    int layer;  // as it was added (the collider's may have changed since)
    bool wide;  // covers too many cells: kept in `wide_`, not in the grid
  };
  // A box in one of the cells its bounds cover, with the bounds at hand.
  struct Entry {
    float lo[3], hi[3];
    Collider* collider;
  };
  struct Pair;

  static void BoundsOf(const btCollisionObject* o, btVector3& lo, btVector3& hi);
  static Cells CellsOf(const btVector3& lo, const btVector3& hi);
  void Bin(Box& box);
  void Unbin(const Box& box);
  void Rebound(const Box& box);  // its entries take its bounds, in the cells it was in
  // Calls fn(cell, entry) for the box's entry in each of its cells that holds one.
  template <class Fn>
  void ForEachEntryOf(const Box& box, Fn fn);
  void ForgetPairsOf(const Collider* c);
  static bool Test(Pair& pair);

  // The cells a sphere looked up last, by its slot among the spheres: while its bounds stay in
  // the same cells the lookups are skipped. No cell is erased while any box is left (an empty
  // one stays), so the pointers stay good and a box added later to one of them is seen.
  struct SphereCells {
    Cells cells{0, 0, 0, -1, -1, -1};
    std::vector<std::vector<Entry>*> lists;
  };
  const std::vector<std::vector<Entry>*>& CellListsOf(size_t sphere, const Cells& cells);

  std::vector<Box> boxes_;  // by the collider's boxSlot_
  std::vector<Collider*> wide_;  // boxes too large for the grid, looked at by every sphere
  std::vector<SphereCells> sphereCells_;
  std::unordered_map<std::uint64_t, std::vector<Entry>> grid_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Pair>> pairs_;  // by pair key
  std::array<int, 32> layerCounts_{};  // boxes on each layer
  std::uint32_t step_ = 0;
};

}  // namespace engine::physics_internal
