/*
 * Keeps Navigation's active mesh in step with this component: Build gets a mesh through
 * NavMeshCache and passes it to SetMesh, which publishes it if the component is live.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/Navigation.h"

namespace engine {

bool NavMeshSurface::Build(const NavMeshSource& source, const NavMeshSettings& settings) {
  std::string error;
  std::unique_ptr<NavMesh> built = NavMeshCache::Get(source, settings, &error);
  if (!built) {
    Log::Error("Nav| {}", error);
    return false;
  }
  SetMesh(std::move(built));
  return true;
}

void NavMeshSurface::SetMesh(std::shared_ptr<NavMesh> mesh) {
  Navigation& nav = Navigation::Get();
  // Must be read before mesh_ is replaced below.
  const bool wasActive = mesh_ && nav.mesh() == mesh_.get();
  mesh_ = std::move(mesh);
  if (isActiveAndEnabled() || wasActive) nav.SetMesh(isActiveAndEnabled() ? mesh_ : nullptr);
}

void NavMeshSurface::OnEnable() {
  if (mesh_) Navigation::Get().SetMesh(mesh_);
}

void NavMeshSurface::OnDisable() {
  Navigation& nav = Navigation::Get();
  // Another surface may have become active since; its mesh must stay.
  if (mesh_ && nav.mesh() == mesh_.get()) nav.Clear();
}

}  // namespace engine
