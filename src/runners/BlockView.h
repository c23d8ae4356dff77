#pragma once
#include "engine/scene/Component.h"
#include "frame/LevelSettings.h"

namespace Client {

// On every block's object. Free blocks lie under a stage's blocksParent, tagged "Box".
class BlockView : public engine::Cloneable<BlockView> {
 public:
  bool needRespawn = true;  // picking this block up schedules a fresh block at its place

  // The block's renderer shows `material`; nothing without a renderer or for the unnamed
  // (unset) material.
  void SetMaterial(const MaterialAsset& material);
};

}  // namespace Client
