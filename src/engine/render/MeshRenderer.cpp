/*
 * Gives the drawing code a renderer's materials by slot and its mesh bounds in world space.
 * Materials stay shared with other renderers until material() puts a private copy in slot 0, and
 * ownsMaterial_ remembers that this copy exists. Lookups fall back to the default material when
 * the list or entry is empty.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/Transform.h"

namespace engine {

MeshRenderer::MeshRenderer() : mesh(Mesh::Primitive(PrimitiveType::Box)) {}

MeshRenderer::MeshRenderer(PrimitiveType type, MaterialPtr m) : mesh(Mesh::Primitive(type)) {
  if (m) sharedMaterials.push_back(std::move(m));
}

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh_, MaterialPtr m) : mesh(std::move(mesh_)) {
  if (m) sharedMaterials.push_back(std::move(m));
}

// ownsMaterial_ is left out and starts false, so the copy's first material() call clones slot 0
// rather than editing the one it shares with `o`.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Cloneable<MeshRenderer>(o), Listed<MeshRenderer>(o), mesh(o.mesh), sharedMaterials(o.sharedMaterials),
      castShadows(o.castShadows) {}

const MaterialPtr& MeshRenderer::sharedMaterial() const {
  return sharedMaterials.empty() || !sharedMaterials[0] ? Material::Default() : sharedMaterials[0];
}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(m));
  else
    sharedMaterials[0] = std::move(m);
  // The incoming material may be shared, so the next material() call has to copy it again.
  ownsMaterial_ = false;
}

const Material& MeshRenderer::MaterialForSlot(int slot) const {
  if (sharedMaterials.empty()) return *Material::Default();
  // With two materials, slot 5 reads index 1.
  const auto& m = sharedMaterials[std::min<size_t>(slot, sharedMaterials.size() - 1)];
  return m ? *m : *Material::Default();
}

Material& MeshRenderer::material() {
  if (!ownsMaterial_) {
    auto own = std::make_shared<Material>(*sharedMaterial());
    if (sharedMaterials.empty())
      sharedMaterials.push_back(own);
    else
      sharedMaterials[0] = own;
    ownsMaterial_ = true;
  }
  return *sharedMaterials[0];
}

// A unit cube turned 45 degrees about y gets x and z half-extents of 0.707 * 0.5 + 0.707 * 0.5 =
// 0.707.
Bounds MeshRenderer::worldBounds() const {
  const Transform* t = transform();
  if (!mesh || !t) return {};
  const glm::mat4& m = t->localToWorldMatrix();
  const glm::vec3 c = glm::vec3(m * glm::vec4(mesh->bounds.center(), 1));
  const glm::vec3 e = mesh->bounds.extents();
  // The extent of a transformed box along each world axis: |M| times the local extent.
  const glm::vec3 we = glm::abs(glm::vec3(m[0])) * e.x + glm::abs(glm::vec3(m[1])) * e.y + glm::abs(glm::vec3(m[2])) * e.z;
  return {c - we, c + we};
}

}  // namespace engine
