#pragma once
// Internal to the physics module: sphere triggers on sensor layers (a runner's wide sight),
// kept out of Bullet's broadphase. There a large sphere that moves every step drags its box
// through tens of thousands of block boxes that its layer never meets; here a sensor meets
// only sphere triggers (the partners: every sphere trigger in the world on a layer a sensor
// layer meets, sensors included), found by one sorted sweep along x per step.
//
// Bullet's sphere pair test counts a touch when the distance of the centres less both radii
// is <= 0, on the poses the step saw; the same sums in the same float arithmetic are done
// here, so the pairs that touch, and the trigger events, are the same.
#include <cstdint>
#include <vector>

#include "engine/physics/BulletWorld.h"

namespace engine {
class Collider;
}

namespace engine::physics_internal {

class SensorSpheres {
 public:
  // A sensor's own object stays out of the world; a partner's is in it.
  void AddSensor(Collider* c);
  void AddPartner(Collider* c);
  void Remove(Collider* c);
  bool empty() const { return sensors_.empty(); }
  // A new broadphase holds the partners: each has a new proxy.
  void ProxiesRenewed();

  // What a step needs of a sphere besides its place, taken when it comes in: its layer, radius,
  // flags, body and broadphase proxy stay as they are while it is in (a change of any makes the
  // world take the collider out and in again), so a step reads only where each sphere is, not
  // its collider, object and shape in three places of memory. Objects in here are never
  // retired ones: a collider leaves before its object is retired.
  struct Member {
    const btCollisionObject* object;
    const btBroadphaseProxy* proxy;  // a partner's (sensors have none)
    float reach;
    std::uint32_t id;
    int flags;   // the object's contact flags (PairWanted)
    int body;    // the object's body id (PairWanted)
    int layer;
    bool sensor;
  };
  // The sphere triggers in the broadphase.
  const std::vector<Member>& partners() const { return partnerMembers_; }

  // Appends the touching pairs of this step, each once, as the colliders' pair keys (smaller
  // id << 32 | larger id).
  void Touching(const LayerMatrix& matrix, std::vector<std::uint64_t>& keys);

 private:
  struct Entry {
    float x, y, z;
    const Member* member;
  };
  static Member MemberOf(const Collider* c, bool sensor);
  static Entry EntryOf(const Member& m);
  static bool Wanted(const Member& a, const Member& b, const LayerMatrix& matrix);
  void Test(const Member& sensor, const Member& other, const LayerMatrix& matrix, std::vector<std::uint64_t>& keys) const;

  std::vector<Collider*> sensors_;
  std::vector<Collider*> partners_;
  std::vector<Member> sensorMembers_;   // by slot, as sensors_
  std::vector<Member> partnerMembers_;  // by slot, as partners_
  std::vector<Entry> sorted_;  // partners and sensors that sensors meet, by x
};

}  // namespace engine::physics_internal
