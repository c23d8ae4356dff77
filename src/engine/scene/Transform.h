#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Component.h"

namespace engine {

enum class Space { Self, World };

// Position, rotation and scale of a game object, relative to its parent; ordered children.
// The world pose (matrix, rotation, scale and, when asked for, the inverse matrix) is cached
// and recomputed once after the object or one of its parents moved, from the parent's cache.
class Transform : public Component {
 public:
  Transform();

  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  // Rotates by Euler angles (degrees) about the object's own axes or the world axes.
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& up = {0, 1, 0});

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept. The child goes last.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()) - holes_; }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const {
    if (holes_ > 0) SqueezeChildren();
    return children_;
  }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // A child by name, or a path of names separated by '/'. Null when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  Transform* root();
  // Counts the changes of the children that an index of them must see: a child added, moved
  // (its world pose) or reordered. A child leaving is not counted: it is no longer a child.
  std::uint64_t childrenChanges() const { return childrenChanges_; }
  // How many times a child was attached (SetParent); each attach also counts as a change.
  std::uint64_t childrenAttached() const { return childrenAttached_; }
  // When this transform was last attached to a parent: a serial that rises with every attach
  // in the process, so the children attached after a given moment are the last ones.
  std::uint64_t attachSerial() const { return attachSerial_; }
  static std::uint64_t LastAttachSerial();
  // A number no other transform of the process had or will have: with its address it tells a
  // transform from one made later where a destroyed one was.
  std::uint64_t serial() const { return serial_; }
  // The children attached after the given serial (they are the last ones), in order, read
  // from the end without closing the list's holes.
  void ChildrenAttachedAfter(std::uint64_t serial, std::vector<Transform*>& out) const;

 private:
  friend class Component;
  friend class GameObject;
  friend class SceneManager;
  void MarkWorldDirty();
  // A component started (+1) or stopped (-1) listening to moves, or left the object.
  void ListenersChanged(int delta);
  void DetachFromParent();
  // Brings the cached world pose up to date (the parents' first).
  void RefreshWorld() const {
    if (worldDirty_) RecomputeWorld();
  }
  void RecomputeWorld() const;
  // Closes the holes children that left have made in the list, keeping the others' order.
  void SqueezeChildren() const;

  // What a move walks (MarkWorldDirty) comes first, in one or two cache lines: a runner's
  // move walks every block it carries, and only these fields of each.
  Transform* parent_ = nullptr;
  // In order. A child that leaves only clears its slot (a stage gives up one block after
  // another out of thousands); the holes are closed before anyone reads the list, in one walk.
  mutable std::vector<Transform*> children_;
  mutable int holes_ = 0;
  mutable int slot_ = -1;  // this transform's slot in its parent's children_
  int listeners_ = 0;      // the object's components listening to moves now (Component)
  // The one listener when there is one (most objects with any have a single collider or
  // body): a move calls it without reading the object's list of components.
  Component* soleListener_ = nullptr;
  mutable bool worldDirty_ = true;
  mutable bool worldInverseDirty_ = true;
  mutable bool localAxesDirty_ = true;
  std::uint64_t childrenChanges_ = 0;
  // What RecomputeWorld reads and writes.
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1};
  // The local rotation's axes times the local scale: the local matrix's first three columns,
  // kept while only the position or the parents move (carried things are recomputed every
  // time their carrier moves, their own pose unchanged).
  mutable glm::vec3 localAxes_[3] = {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
  mutable glm::mat4 world_{1};
  mutable glm::quat worldRotation_{1, 0, 0, 0};
  mutable glm::vec3 worldScale_{1};
  mutable glm::mat4 worldInverse_{1};
  std::uint64_t childrenAttached_ = 0;
  std::uint64_t attachSerial_ = 0;
  std::uint64_t serial_;
};

}  // namespace engine
