/*
 * Finds which sphere colliders touch a sensor sphere and appends one key per touching pair.
 * Spheres come in as sensors or partners, each with a Member that copies what the pair tests need,
 * while positions are read from the collision object at test time. Touching sorts the spheres on
 * relevant layers by x, then sweeps a window around each sensor, so two partners are never tested
 * against each other. Wanted filters a candidate pair before the exact distance test.
 */
#include "engine/physics/SensorSpheres.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine::physics_internal {
namespace {

// The cast is unchecked, so the object's shape must be a sphere.
float RadiusOf(const btCollisionObject* o) {
  return static_cast<const btSphereShape*>(o->getCollisionShape())->getRadius();
}

// Gives the same key for either order of ids: 7 and 3 both ways make 3 << 32 | 7.
std::uint64_t KeyOf(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

void SensorSpheres::AddSensor(Collider* c) {
  c->sphereRole_ = Collider::kSensorSphere;
  c->sphereSlot_ = static_cast<int>(sensors_.size());
  sensors_.push_back(c);
  sensorMembers_.push_back(MemberOf(c, true));
}

void SensorSpheres::AddPartner(Collider* c) {
  c->sphereRole_ = Collider::kPartnerSphere;
  c->sphereSlot_ = static_cast<int>(partners_.size());
  partners_.push_back(c);
  partnerMembers_.push_back(MemberOf(c, false));
}

// The last entry fills the gap, so both lists stay dense and share slot numbers. The collider's
// own slot is reset last because, when it is itself the last entry, the move has just written its
// old slot back.
void SensorSpheres::Remove(Collider* c) {
  if (c->sphereRole_ == Collider::kNoSphereRole) return;
  const bool sensor = c->sphereRole_ == Collider::kSensorSphere;
  std::vector<Collider*>& list = sensor ? sensors_ : partners_;
  std::vector<Member>& members = sensor ? sensorMembers_ : partnerMembers_;
  const auto slot = static_cast<size_t>(c->sphereSlot_);
  list[slot] = list.back();
  members[slot] = members.back();
  list[slot]->sphereSlot_ = static_cast<int>(slot);
  list.pop_back();
  members.pop_back();
  c->sphereRole_ = Collider::kNoSphereRole;
  c->sphereSlot_ = -1;
}

void SensorSpheres::ProxiesRenewed() {
  for (Member& m : partnerMembers_) m.proxy = m.object->getBroadphaseHandle();
}

// Radius, layer and flags are copies: a later change to them is not seen until the collider is
// removed and added again.
SensorSpheres::Member SensorSpheres::MemberOf(const Collider* c, bool sensor) {
  const btCollisionObject* o = c->object_.get();
  return {o, o->getBroadphaseHandle(), RadiusOf(o), c->id(), o->getUserIndex2(), o->getUserIndex3(), LayerOf(c), sensor};
}

SensorSpheres::Entry SensorSpheres::EntryOf(const Member& m) {
  const btVector3& at = m.object->getWorldTransform().getOrigin();
  return {at.x(), at.y(), at.z(), &m};
}

// PairWanted and LayersMeet of the two objects, from what was taken when they came in.
bool SensorSpheres::Wanted(const Member& a, const Member& b, const LayerMatrix& matrix) {
  if ((a.flags | b.flags) & (kDead | kNoContacts)) return false;
  // Body 0 means no body, so two such spheres may still meet.
  if (a.body != 0 && a.body == b.body) return false;
  if ((a.flags | b.flags) & kTrigger) {
    // One sphere may supply the body and the other the listener.
    if (!(((a.flags | b.flags) & kHasBody) && ((a.flags | b.flags) & kListens))) return false;
  } else if (!((a.flags | b.flags) & kDynamic)) {
    return false;
  }
  return (matrix[static_cast<size_t>(a.layer)] >> b.layer) & 1u;
}

// Bullet's sphere pair test, to the bit: a touch when |a - b| <= ra + rb.
void SensorSpheres::Test(const Member& sensor, const Member& other, const LayerMatrix& matrix,
                         std::vector<std::uint64_t>& keys) const {
  if (!Wanted(sensor, other, matrix)) return;
  const btVector3 diff = sensor.object->getWorldTransform().getOrigin() - other.object->getWorldTransform().getOrigin();
  const btScalar len = diff.length();
  if (len - (sensor.reach + other.reach) <= 0) keys.push_back(KeyOf(sensor.id, other.id));
}

void SensorSpheres::Touching(const LayerMatrix& matrix, std::vector<std::uint64_t>& keys) {
  std::uint32_t reach = 0;  // the layers some sensor meets
  for (const Member& s : sensorMembers_) reach |= matrix[static_cast<size_t>(s.layer)];
  sorted_.clear();
  // A candidate's radius is unknown until it is looked at, so the window allows for the largest
  // one listed.
  float widest = 0;
  for (const auto* list : {&partnerMembers_, &sensorMembers_})
    for (const Member& m : *list) {
      if (!((reach >> m.layer) & 1u)) continue;
      sorted_.push_back(EntryOf(m));
      widest = std::max(widest, m.reach);
    }
  if (sorted_.empty()) return;
  std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
  for (const Member& s : sensorMembers_) {
    const Entry sensor = EntryOf(s);
    // Candidates by x alone, with slack for rounding; the exact test decides.
    const float span = s.reach + widest;
    // Grows with the coordinate as float rounding does: at x = 1000 with span 2 it is about 0.011.
    const float slack = 1e-3f + 1e-5f * (std::abs(sensor.x) + span);
    // With x = 10, reach 1 and widest 0.5, the window runs from about 8.499 to 11.501.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), sensor.x - span - slack,
                               [](const Entry& e, float x) { return e.x < x; });
    for (; it != sorted_.end() && it->x <= sensor.x + span + slack; ++it) {
      // The other axes sort out most of them before anything is looked up.
      if (std::abs(it->z - sensor.z) > span + slack || std::abs(it->y - sensor.y) > span + slack) continue;
      const Member& other = *it->member;
      if (other.object == s.object) continue;
      // Two sensors meet once, from the one with the smaller id.
      if (other.sensor && other.id < s.id) continue;
      Test(s, other, matrix, keys);
    }
  }
}

}  // namespace engine::physics_internal
