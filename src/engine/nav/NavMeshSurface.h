#pragma once
#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/scene/Component.h"

namespace engine {

// Binds a navmesh to a scene object: while the component is enabled on an active object
// its mesh is the active one (Navigation), and when the object goes (a scene is unloaded)
// the mesh goes with it. The level builder adds one per level.
class NavMeshSurface : public Cloneable<NavMeshSurface> {
 public:
  // Builds the mesh from `source` (or takes the one baked from the same before, see
  // NavMeshCache) and, when the component is live, makes it active. On failure the reason
  // is logged ("Nav| ...") and the previous mesh is kept.
  bool Build(const NavMeshSource& source, const NavMeshSettings& settings = {});
  // Uses an already built mesh (shared: copies of this component share it).
  void SetMesh(std::shared_ptr<NavMesh> mesh);
  NavMesh* mesh() const { return mesh_.get(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<NavMesh> mesh_;
};

}  // namespace engine
