#pragma once
#include <glm/vec3.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace Client {

// Spins a rigid body at a constant speed about its own axes, one rotation move per physics
// step, so that a kinematic spinner pushes what it sweeps instead of passing through it.
class RigidbodyRotateAnimation : public engine::Cloneable<RigidbodyRotateAnimation> {
 public:
  glm::vec3 speed{0};             // degrees per second about the body's x, y and z
  engine::Ref<engine::Rigidbody> rb;  // the body it turns

  void FixedUpdate() override;
  void OnCloned(const engine::CloneMap& map) override { map.RemapInPlace(rb); }
};

}  // namespace Client
