#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/BulletWorld.h"
#include "engine/scene/Object.h"

namespace engine {

class Collider;

// Which trigger pairs touch, step by step. After each step the contact manifolds are scanned
// for pairs with a trigger on either side and a contact at distance <= 0; the sorted list of
// collider-id pairs is compared with the previous step's to find the pairs that entered and
// left (a scan that finds the same keys in the same order as the last changes nothing). Each event goes to both sides: the behaviours of each collider's object and of the
// object of the body it rides on.
class TriggerContacts {
 public:
  // `extra` are touching pairs found outside Bullet (sensor spheres), as pair keys.
  void Scan(physics_internal::BulletWorld& world, const physics_internal::LayerMatrix& matrix,
            const std::vector<std::uint64_t>& extra = {});
  // Delivers the events of the last scan: exits first, then enters, each in pair order.
  void Deliver();
  // The collider is being destroyed: the pairs it was in end now, and their other sides hear
  // the exit at once (`deliver` is false while a whole scene goes).
  void ColliderDestroyed(Collider* collider, bool deliver);
  void Clear();
  int count() const { return static_cast<int>(touching_.size()); }

 private:
  struct Event {
    bool enter;
    Ref<Collider> a;
    Ref<Collider> b;
  };
  static void DeliverTo(Collider* self, Collider* other, bool enter);
  void Queue(std::uint64_t key, bool enter);

  std::vector<std::uint64_t> touching_;  // sorted keys: smaller id << 32 | larger id
  std::vector<std::uint64_t> found_;
  std::vector<std::uint64_t> lastFound_;  // the last scan's keys in manifold order, before sorting
  std::vector<Event> events_;
};

}  // namespace engine
