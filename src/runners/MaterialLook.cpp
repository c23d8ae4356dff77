/*
 * Keeps a cache of engine materials by name and colour, and dresses a renderer from it, switching
 * its mesh between plain and patterned.
 */
#include "runners/MaterialLook.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "runners/BlockPatterns.h"

namespace Client {

const engine::MaterialPtr& MaterialLook::Get(const MaterialAsset& asset) {
  using Key = std::tuple<std::string, float, float, float, float>;
  // Entries are never erased and map nodes do not move, so the returned references stay valid as
  // the cache grows.
  static std::map<Key, engine::MaterialPtr> materials;
  const Key key{asset.name, asset.color.r, asset.color.g, asset.color.b, asset.color.a};
  auto it = materials.find(key);
  if (it == materials.end()) it = materials.emplace(key, engine::Material::Create(asset.name, asset.color)).first;
  return it->second;
}

void MaterialLook::ApplyTo(engine::GameObject* object, const MaterialAsset& asset) {
  if (!object || asset.name.empty()) return;
  auto* renderer = object->GetComponent<engine::MeshRenderer>();
  if (!renderer) return;
  // Starting from the plain mesh lets one pattern replace another instead of being applied on top
  // of it.
  const std::shared_ptr<const engine::Mesh> plain = BlockPatterns::PlainOf(renderer->mesh);
  if (asset.pattern == 0 && plain == renderer->mesh) {
    renderer->SetSharedMaterial(Get(asset));  // a plain look on a plain mesh: only the colour
    return;
  }
  renderer->mesh = BlockPatterns::Patterned(plain, asset.pattern);
  renderer->sharedMaterials = {Get(asset)};
  // The ink is a second material, added only when the mesh really differs from the plain one.
  if (renderer->mesh != plain)
    renderer->sharedMaterials.push_back(Get({asset.name + "Ink", BlockPatterns::InkFor(asset.color), 0}));
}

}  // namespace Client
