#pragma once

namespace engine {
class GameObject;
}

namespace Client {

struct Config;
struct LevelGroupConfig;
struct HatConfig;
struct AdConfig;

// The assets the boot scene hands to its behaviours; they must outlive the process's scenes.
struct BootAssets {
  const Config* config = nullptr;
  const LevelGroupConfig* levelGroupConfig = nullptr;
  const HatConfig* hatConfig = nullptr;
  const AdConfig* adConfig = nullptr;
};

// Puts the boot scene's two behaviours on `boot`: the service start-up, then the boot world
// that loads the player's current level.
void AddBootBehaviours(engine::GameObject* boot, const BootAssets& assets);

}  // namespace Client
