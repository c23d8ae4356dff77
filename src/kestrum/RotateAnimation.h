#pragma once
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace Kestrum::Animations {

// Spins its object at a constant speed about its own axes, late in every frame.
class RotateAnimation : public engine::Cloneable<RotateAnimation> {
 public:
  glm::vec3 speed{0};  // degrees per second about x, y and z

  void LateUpdate() override;
};

}  // namespace Kestrum::Animations
