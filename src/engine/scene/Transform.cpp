/*
 * Keeps each object's local pose and works out the world pose only when someone reads it. A setter
 * writes the local value and runs MarkWorldDirty, which flags the subtree and tells listening
 * components; a later read goes through RefreshWorld, which rebuilds the cache from the parent's,
 * climbing as far as the chain is dirty. Children sit in an ordered list where leavers leave null
 * holes, so code walking it either skips nulls or squeezes the list first. SetParent joins both
 * halves and passes the change on to the scene manager and the game object.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
std::uint64_t lastAttachSerial = 0;
std::atomic<std::uint64_t> lastSerial{0};  // a level may be built beside the window's start-up
}  // namespace

// One is added to the value fetched, so the first serial is 1. Relaxed order is enough, as only
// the uniqueness of the number matters.
Transform::Transform() : serial_(lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

std::uint64_t Transform::LastAttachSerial() { return lastAttachSerial; }

void Transform::MarkWorldDirty() {
  // A dirty transform always has dirty descendants (a child is only cleaned after its
  // parents), so an already dirty subtree needs no second walk.
  if (worldDirty_) return;
  // Set before the listeners run, so one that reads the world pose in its callback gets it
  // recomputed from the new local values.
  worldDirty_ = true;
  if (parent_) ++parent_->childrenChanges_;
  if (soleListener_) {
    soleListener_->OnTransformChanged();
  } else if (listeners_ > 0) {
    for (const auto& c : gameObject()->components())
      if (c->listensToTransform()) c->OnTransformChanged();
  }
  for (Transform* child : children_)
    if (child) child->MarkWorldDirty();
}

void Transform::ListenersChanged(int delta) {
  listeners_ += delta;
  // The shortcut holds only for exactly one listener; with two or more, MarkWorldDirty walks the
  // component list instead.
  soleListener_ = nullptr;
  if (listeners_ != 1 || !gameObject()) return;
  for (const auto& c : gameObject()->components())
    if (c->listensToTransform()) soleListener_ = c.get();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  worldDirty_ = false;  // force the walk: listeners must hear about every move
  // Children still dirty from an earlier set return at once, so repeated moves that nobody reads
  // in between cost one step per direct child.
  MarkWorldDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
  // Repeated products drift off unit length, and axes taken from such a quaternion would no longer
  // be a pure rotation.
  localRotation_ = glm::normalize(q);
  localAxesDirty_ = true;
  worldDirty_ = false;
  MarkWorldDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  // The cached axes are rotation times scale, so a change of either must drop them; a change of
  // position keeps them.
  localAxesDirty_ = true;
  worldDirty_ = false;
  MarkWorldDirty();
}
glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(EulerToQuat(d)); }

void Transform::RecomputeWorld() const {
  // The product parent * translate * rotate * scale, written out: the local matrix's columns
  // are the scaled rotation axes and the position, and its last row is (0, 0, 0, 1), so the
  // terms that multiply by its zeros are left out (the sums keep their order).
  if (localAxesDirty_) {
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    localAxes_[0] = r[0] * localScale_.x;
    localAxes_[1] = r[1] * localScale_.y;
    localAxes_[2] = r[2] * localScale_.z;
    localAxesDirty_ = false;
  }
  const glm::vec3 &x = localAxes_[0], &y = localAxes_[1], &z = localAxes_[2];
  const glm::vec3& t = localPosition_;
  if (parent_) {
    // Climbs until it meets a clean ancestor, so siblings read later find the parent already done.
    parent_->RefreshWorld();
    const glm::mat4& p = parent_->world_;
    world_[0] = p[0] * x.x + p[1] * x.y + p[2] * x.z;
    world_[1] = p[0] * y.x + p[1] * y.y + p[2] * y.z;
    world_[2] = p[0] * z.x + p[1] * z.y + p[2] * z.z;
    world_[3] = p[0] * t.x + p[1] * t.y + p[2] * t.z + p[3];
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    // Multiplied per component, so it can differ from the lengths of the matrix columns: under a
    // parent scaled (2, 1, 1), an unscaled child turned 90 degrees about z reports x scale 2,
    // while its x column has length 1.
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    world_ = glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(t, 1));
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
  // Only marked stale here; worldToLocalMatrix computes the inverse when it is next asked for.
  worldInverseDirty_ = true;
}

const glm::mat4& Transform::localToWorldMatrix() const {
  RefreshWorld();
  return world_;
}
glm::mat4 Transform::worldToLocalMatrix() const {
  RefreshWorld();
  if (worldInverseDirty_) {
    worldInverse_ = glm::inverse(world_);
    worldInverseDirty_ = false;
  }
  return worldInverse_;
}

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
glm::quat Transform::rotation() const {
  RefreshWorld();
  return worldRotation_;
}
glm::vec3 Transform::lossyScale() const {
  RefreshWorld();
  return worldScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
  // The local position is the world point seen from the parent: with an unrotated parent at (10,
  // 0, 0) and scale 2, world (14, 0, 0) becomes local (2, 0, 0).
  SetLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1)) : p);
}
void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
// Both as SetRotation and SetPosition set them (neither local value depends on the other),
// with one walk over the subtree instead of two.
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  localPosition_ = parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1)) : p;
  localAxesDirty_ = true;
  worldDirty_ = false;
  MarkWorldDirty();
}
glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerToQuat(d)); }
glm::vec3 Transform::forward() const { return rotation() * kForward; }
glm::vec3 Transform::right() const { return rotation() * kRight; }
glm::vec3 Transform::up() const { return rotation() * kUp; }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
  const glm::quat delta = EulerToQuat(eulerDegrees);
  // A delta on the right turns about the object's own axes, one on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * delta);
  else
    SetRotation(delta * rotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& up) {
  SetRotation(LookRotation(worldPoint - position(), up));
}

// Leaves a hole so that the siblings' slots stay valid without a walk. From [A, B, C], B leaving
// gives [A, null, C] with one hole; C leaving next pops both end slots and gives [A] with none.
void Transform::DetachFromParent() {
  if (!parent_) return;
  Transform& p = *parent_;
  auto& siblings = p.children_;
  siblings[static_cast<size_t>(slot_)] = nullptr;
  ++p.holes_;
  while (!siblings.empty() && !siblings.back()) {  // holes at the end go at once
    siblings.pop_back();
    --p.holes_;
  }
  // Many holes are closed before they outgrow the children left (each walk is paid for by the
  // leaves since the last one).
  if (p.holes_ > 64 && p.holes_ > static_cast<int>(siblings.size()) / 2) p.SqueezeChildren();
  parent_ = nullptr;
  slot_ = -1;
}

void Transform::ChildrenAttachedAfter(std::uint64_t serial, std::vector<Transform*>& out) const {
  out.clear();
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (!*it) continue;
    // Stopping at the first older child relies on the newest being at the end, where SetParent
    // appends them.
    if ((*it)->attachSerial_ <= serial) break;
    out.push_back(*it);
  }
  std::reverse(out.begin(), out.end());
}

void Transform::SqueezeChildren() const {
  size_t kept = 0;
  for (Transform* child : children_) {
    if (!child) continue;
    child->slot_ = static_cast<int>(kept);
    // Writing while iterating works because kept never passes the slot being read; the list
    // shrinks only after the loop.
    children_[kept++] = child;
  }
  children_.resize(kept);
  holes_ = 0;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // The world pose must be read before detaching, as it is derived from the old parent.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  GameObject* go = gameObject();
  const bool wasActive = go && go->activeInHierarchy();
  const bool wasRoot = parent_ == nullptr;
  DetachFromParent();
  parent_ = newParent;
  if (newParent) {
    slot_ = static_cast<int>(newParent->children_.size());
    newParent->children_.push_back(this);
    ++newParent->childrenAttached_;
    attachSerial_ = ++lastAttachSerial;
  }
  // Told only when the object crosses between root and child; a move from one parent to another is
  // no root change.
  if (go && wasRoot != (newParent == nullptr)) SceneManager::Get().RootChanged(go, newParent == nullptr);
  if (worldPositionStays) {
    localPosition_ = newParent ? glm::vec3(newParent->worldToLocalMatrix() * glm::vec4(worldPos, 1)) : worldPos;
    localRotation_ = newParent ? glm::normalize(glm::inverse(newParent->rotation()) * worldRot) : worldRot;
    // Divided per component, the reverse of how lossyScale is built: world scale 3 under a parent
    // of scale 1.5 becomes 2.
    localScale_ = newParent ? worldScale / newParent->lossyScale() : worldScale;
    localAxesDirty_ = true;
  }
  worldDirty_ = false;
  // Needed even when the world pose stays: it also raises the new parent's childrenChanges_, which
  // is how an attach counts as a change.
  MarkWorldDirty();
  if (go) go->ParentChanged(wasActive);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children()[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    if (!gameObject() || !gameObject()->scene()) return 0;
    const auto roots = gameObject()->scene()->RootObjects();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == gameObject()) return static_cast<int>(i);
    return 0;
  }
  // Once the holes are closed, the slot equals the index among the live children.
  if (parent_->holes_ > 0) parent_->SqueezeChildren();
  return slot_;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  if (parent_->holes_ > 0) parent_->SqueezeChildren();
  auto& s = parent_->children_;
  const int from = slot_;
  s.erase(s.begin() + from);
  // Clamped after the erase, so index is the final place: moving A to 2 in [A, B, C, D] gives [B,
  // C, A, D], and only slots 0 to 2 are renumbered.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  for (int i = std::min(from, index); i <= std::max(from, index); ++i) s[static_cast<size_t>(i)]->slot_ = i;
  ++parent_->childrenChanges_;
}

Transform* Transform::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : children_) {
    if (!child || child->gameObject()->name != head) continue;
    if (slash == std::string_view::npos) return child;
    // A dead end does not stop the search: for "arm/hand", a second child named "arm" is tried
    // when the first has no "hand".
    if (Transform* t = child->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

// A transform counts as a child of itself, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace engine
