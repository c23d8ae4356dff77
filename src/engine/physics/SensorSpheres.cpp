#include "engine/physics/SensorSpheres.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine::physics_internal {
namespace {

float RadiusOf(const btCollisionObject* o) {
  return static_cast<const btSphereShape*>(o->getCollisionShape())->getRadius();
}

std::uint64_t KeyOf(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

void SensorSpheres::AddSensor(Collider* c) {
  c->sphereRole_ = Collider::kSensorSphere;
  c->sphereSlot_ = static_cast<int>(sensors_.size());
  sensors_.push_back(c);
}

void SensorSpheres::AddPartner(Collider* c) {
  c->sphereRole_ = Collider::kPartnerSphere;
  c->sphereSlot_ = static_cast<int>(partners_.size());
  partners_.push_back(c);
}

void SensorSpheres::Remove(Collider* c) {
  if (c->sphereRole_ == Collider::kNoSphereRole) return;
  std::vector<Collider*>& list = c->sphereRole_ == Collider::kSensorSphere ? sensors_ : partners_;
  const auto slot = static_cast<size_t>(c->sphereSlot_);
  list[slot] = list.back();
  list[slot]->sphereSlot_ = static_cast<int>(slot);
  list.pop_back();
  c->sphereRole_ = Collider::kNoSphereRole;
  c->sphereSlot_ = -1;
}

SensorSpheres::Entry SensorSpheres::EntryOf(const Collider* c) {
  const btCollisionObject* o = c->object_.get();
  const btVector3& at = o->getWorldTransform().getOrigin();
  return {at.x(), at.y(), at.z(), RadiusOf(o), o, c->id()};
}

// Bullet's sphere pair test, to the bit: a touch when |a - b| <= ra + rb.
void SensorSpheres::Test(const Entry& sensor, const Entry& other, const LayerMatrix& matrix,
                         std::vector<std::uint64_t>& keys) const {
  if (!PairWanted(sensor.object, other.object) || !LayersMeet(matrix, sensor.object, other.object)) return;
  const btVector3 diff = sensor.object->getWorldTransform().getOrigin() - other.object->getWorldTransform().getOrigin();
  const btScalar len = diff.length();
  if (len - (sensor.reach + other.reach) <= 0) keys.push_back(KeyOf(sensor.id, other.id));
}

void SensorSpheres::Touching(const LayerMatrix& matrix, std::vector<std::uint64_t>& keys) {
  std::uint32_t reach = 0;  // the layers some sensor meets
  for (const Collider* s : sensors_) reach |= matrix[static_cast<size_t>(LayerOf(s))];
  sorted_.clear();
  float widest = 0;
  for (const auto* list : {&partners_, &sensors_})
    for (const Collider* c : *list) {
      if (!((reach >> LayerOf(c)) & 1u) || (c->object_->getUserIndex2() & kDead)) continue;
      sorted_.push_back(EntryOf(c));
      widest = std::max(widest, sorted_.back().reach);
    }
  if (sorted_.empty()) return;
  std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
  for (const Collider* s : sensors_) {
    if (s->object_->getUserIndex2() & kDead) continue;
    const Entry sensor = EntryOf(s);
    // Candidates by x alone, with slack for rounding; the exact test decides.
    const float span = sensor.reach + widest;
    const float slack = 1e-3f + 1e-5f * (std::abs(sensor.x) + span);
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), sensor.x - span - slack,
                               [](const Entry& e, float x) { return e.x < x; });
    for (; it != sorted_.end() && it->x <= sensor.x + span + slack; ++it) {
      // The other axes sort out most of them before anything is looked up.
      if (std::abs(it->z - sensor.z) > span + slack || std::abs(it->y - sensor.y) > span + slack) continue;
      if (it->object == sensor.object) continue;
      // Two sensors meet once, from the one with the smaller id.
      const auto* other = static_cast<const Collider*>(it->object->getUserPointer());
      if (other->sphereRole_ == Collider::kSensorSphere && it->id < sensor.id) continue;
      Test(sensor, *it, matrix, keys);
    }
  }
}

}  // namespace engine::physics_internal
