#pragma once
#include "engine/render/Material.h"
#include "frame/LevelSettings.h"

namespace engine {
class GameObject;
}

namespace Client {

// The engine material of a game material asset: one shared material per asset (same name
// and colour), so that every block of a runner shares the runner's colour.
struct MaterialLook {
  static const engine::MaterialPtr& Get(const MaterialAsset& asset);
  // Gives the object's renderer `asset`, and a block's mesh the asset's pattern (or its
  // plain mesh back); nothing without a renderer or for the unnamed (unset) material.
  static void ApplyTo(engine::GameObject* object, const MaterialAsset& asset);
};

}  // namespace Client
