#include "engine/physics/TriggerContacts.h"

#include <algorithm>
#include <iterator>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {
using namespace physics_internal;

namespace {

std::uint64_t KeyOf(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}
std::uint32_t FirstOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t SecondOf(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

}  // namespace

void TriggerContacts::Scan(BulletWorld& world, const LayerMatrix& matrix, const std::vector<std::uint64_t>& extra) {
  found_.clear();
  btDispatcher* dispatcher = world.dispatcher.get();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const int flags = o0->getUserIndex2() | o1->getUserIndex2();
    if (!(flags & kTrigger) || (flags & kDead)) continue;
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& point = m->getContactPoint(p);
      // "Has points" would report pairs up to the contact threshold apart: only real touches count.
      if (point.getDistance() > 0) continue;
      const Collider* c0 = ColliderOf(o0, point.m_index0);
      const Collider* c1 = ColliderOf(o1, point.m_index1);
      // The manifold may date from before a layer change.
      if (!c0 || !c1 || !((matrix[LayerOf(c0)] >> LayerOf(c1)) & 1u)) continue;
      found_.push_back(KeyOf(c0->id(), c1->id()));
    }
  }
  found_.insert(found_.end(), extra.begin(), extra.end());
  // Manifolds keep their order from step to step: the same keys in the same order are the
  // same contacts, with nothing to sort or compare.
  if (found_ == lastFound_) return;
  lastFound_ = found_;
  std::sort(found_.begin(), found_.end());
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());

  std::vector<std::uint64_t> diff;
  std::set_difference(touching_.begin(), touching_.end(), found_.begin(), found_.end(), std::back_inserter(diff));
  for (std::uint64_t key : diff) Queue(key, false);
  diff.clear();
  std::set_difference(found_.begin(), found_.end(), touching_.begin(), touching_.end(), std::back_inserter(diff));
  for (std::uint64_t key : diff) Queue(key, true);
  touching_.swap(found_);
}

void TriggerContacts::Queue(std::uint64_t key, bool enter) {
  const PhysicsWorld& world = PhysicsWorld::Get();
  Collider* a = world.FindCollider(FirstOf(key));
  Collider* b = world.FindCollider(SecondOf(key));
  if (a && b) events_.push_back({enter, a, b});
}

void TriggerContacts::Deliver() {
  // Callbacks may cause new events (a collider destroyed at once): take the batch first.
  std::vector<Event> batch;
  batch.swap(events_);
  for (Event& e : batch) {
    if (Collider* a = e.a.get(); a && e.b) DeliverTo(a, e.b.get(), e.enter);
    if (Collider* b = e.b.get(); b && e.a) DeliverTo(b, e.a.get(), e.enter);
  }
}

void TriggerContacts::DeliverTo(Collider* self, Collider* other, bool enter) {
  GameObject* own = self->gameObject();
  const Rigidbody* rb = self->reportBody_.get();
  GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
  const Ref<Collider> otherRef(other);
  for (GameObject* go : {own, bodyObject == own ? nullptr : bodyObject}) {
    if (!go || !go->IsAlive() || !go->activeInHierarchy()) continue;
    // Only components that override a trigger callback hear it (the others' are empty); they
    // are held by reference, since a callback may add or destroy components.
    std::vector<Ref<Component>> listeners;
    for (const auto& c : go->components())
      if (c->ListensToTriggers()) listeners.emplace_back(c.get());
    for (Ref<Component>& ref : listeners) {
      Component* c = ref.get();
      Collider* o = otherRef.get();
      if (!o) return;  // the other side was destroyed by an earlier callback
      if (!c || !c->enabled()) continue;
      if (enter)
        c->OnTriggerEnter(o);
      else
        c->OnTriggerExit(o);
    }
  }
}

void TriggerContacts::ColliderDestroyed(Collider* collider, bool deliver) {
  const std::uint32_t id = collider->id();
  std::vector<std::uint32_t> others;
  auto kept = touching_.begin();
  for (std::uint64_t key : touching_) {
    if (FirstOf(key) == id || SecondOf(key) == id) {
      others.push_back(FirstOf(key) == id ? SecondOf(key) : FirstOf(key));
    } else {
      *kept++ = key;
    }
  }
  touching_.erase(kept, touching_.end());
  lastFound_.clear();  // the next scan compares afresh
  if (!deliver) return;
  for (std::uint32_t otherId : others)
    if (Collider* other = PhysicsWorld::Get().FindCollider(otherId)) DeliverTo(other, collider, false);
}

void TriggerContacts::Clear() {
  touching_.clear();
  found_.clear();
  lastFound_.clear();
  events_.clear();
}

}  // namespace engine
