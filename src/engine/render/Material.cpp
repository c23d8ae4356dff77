/*
 * Builds the shared default material on first use, then reuses it.
 */
#include "engine/render/Material.h"

namespace engine {

const std::shared_ptr<Material>& Material::Default() {
  static const auto material = Create("Default", glm::vec4(1));
  return material;
}

}  // namespace engine
