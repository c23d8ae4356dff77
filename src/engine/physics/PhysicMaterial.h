#pragma once

namespace engine {

// How the values of the two colliders of a contact are combined.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

// Surface properties of a collider. Bullet has one friction coefficient per contact, so the
// dynamic friction is the one that acts; the static value is kept for authoring.
struct PhysicMaterial {
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0;  // 0 = no bounce, 1 = elastic
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  // The value two materials give a contact; the combine mode of the first material wins
  // unless the second asks for a stronger one (Maximum > Multiply > Minimum > Average).
  static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

}  // namespace engine
