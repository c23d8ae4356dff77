/*
 * Blends one surface value from two materials by a single shared mode.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>

namespace engine {

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
  // Enumerators compare by declaration order, so reordering them changes which mode wins.
  switch (std::max(modeA, modeB)) {
    case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  // Reached only when the larger mode is no named enumerator.
  return (a + b) * 0.5f;
}

}  // namespace engine
