#include "runners/MaterialLook.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace Client {

const engine::MaterialPtr& MaterialLook::Get(const MaterialAsset& asset) {
  using Key = std::tuple<std::string, float, float, float, float>;
  static std::map<Key, engine::MaterialPtr> materials;
  const Key key{asset.name, asset.color.r, asset.color.g, asset.color.b, asset.color.a};
  auto it = materials.find(key);
  if (it == materials.end()) it = materials.emplace(key, engine::Material::Create(asset.name, asset.color)).first;
  return it->second;
}

void MaterialLook::ApplyTo(engine::GameObject* object, const MaterialAsset& asset) {
  if (!object || asset.name.empty()) return;
  if (auto* renderer = object->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(Get(asset));
}

}  // namespace Client
