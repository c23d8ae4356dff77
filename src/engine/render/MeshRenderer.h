#pragma once
#include <memory>
#include <vector>

#include "engine/render/InstanceList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

// Draws a mesh at its object's pose. Drawn only while the component is enabled and its
// object is active in the hierarchy; slot i of `sharedMaterials` colours sub-mesh i (the
// last material also serves the sub-meshes beyond the list).
//
//   auto* r = block->AddComponent<MeshRenderer>(PrimitiveType::Box);
//   r->SetSharedMaterial(Material::Create("Block", Rgb255(80, 160, 255)));
class MeshRenderer : public Cloneable<MeshRenderer>, public Listed<MeshRenderer> {
 public:
  MeshRenderer();
  explicit MeshRenderer(PrimitiveType type, MaterialPtr material = nullptr);
  MeshRenderer(std::shared_ptr<const Mesh> mesh, MaterialPtr material = nullptr);
  MeshRenderer(const MeshRenderer& other);

  std::shared_ptr<const Mesh> mesh;
  std::vector<MaterialPtr> sharedMaterials;
  bool castShadows = true;

  void SetMesh(PrimitiveType type) { mesh = Mesh::Primitive(type); }
  // The material of slot 0 (the default material when there is none).
  const MaterialPtr& sharedMaterial() const;
  // Makes `m` the material of slot 0.
  void SetSharedMaterial(MaterialPtr m);
  // The material of `slot` for drawing (never null).
  const Material& MaterialForSlot(int slot) const;
  // A material of this renderer's own, copied from the shared one on first use, so that
  // changing it leaves other objects alone. Copies of the renderer share its materials
  // until they ask for their own.
  Material& material();

  // True when it should be drawn this frame.
  bool IsVisible() const { return isActiveAndEnabled() && mesh && !mesh->vertices.empty(); }
  // The mesh's bounds moved into world space (an enclosing box).
  Bounds worldBounds() const;

 private:
  bool ownsMaterial_ = false;
};

}  // namespace engine
