#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis; `height` is the full length including both caps (a height
// below twice the radius gives a sphere).
class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
 public:
  enum Direction { X = 0, Y = 1, Z = 2 };

  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int axis);

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = Y;
};

}  // namespace engine
