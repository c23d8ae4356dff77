#pragma once
#include <string>
#include <vector>

#include "frame/LevelSettings.h"

namespace Client {

// Game-wide tuning, shared by the boot scene and every level.
struct Config {
  struct Lobby {
    float durationConnectedOtherPlayers = 0;  // seconds to bring all opponents in; <= 0: all at once
  };
  struct Enemies {
    std::vector<MaterialAsset> materials;  // opponents' body colours, by opponent id
  };
  // Friction and bounce of blocks knocked off a stack.
  struct PhysicMaterialAsset {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;
  };

  Lobby lobby;
  Enemies enemies;
  std::vector<std::string> nicknames;  // opponent nickname pool
  float enemyDefaultSpeed = 3;         // opponents' base running speed
  PhysicMaterialAsset destroyBlockPMaterial;
};

}  // namespace Client
