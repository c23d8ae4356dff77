#pragma once
#include <cstdint>

#include "engine/scene/Component.h"
#include "frame/LevelSettings.h"

namespace engine {
class Transform;
class GameObject;
class ParticleSystem;
class VirtualCamera;
class Joystick;
}  // namespace engine

namespace Client {

class CharacterView;
class WaterView;
class CoinMoverView;
class PedestalView;
class Tutorial2View;
struct HatConfig;
struct LevelGroupConfig;

// The level scene's bindings and per-level settings, injected into every level system.
// Every reference points into the level scene (or at an asset that outlives it).
class SceneData : public engine::Component {
 public:
  engine::Transform* cameraTransform = nullptr;  // the main camera; name labels turn away from it
  engine::Joystick* joystick = nullptr;          // the player's steering input
  CharacterView* playerView = nullptr;           // the player's runner body
  engine::Transform* enemiesParent = nullptr;    // opponents' bodies, inactive until spawned; child index = id
  WaterView* waterView = nullptr;                // the rising water
  engine::Transform* stagesParent = nullptr;     // the stages, bottom first
  CoinMoverView* coinMoverView = nullptr;        // flying-coin settings
  PedestalView* pedestalView = nullptr;          // the podium
  engine::GameObject* levelArrow = nullptr;      // direction marker, hidden at game over
  Tutorial2View* tutorial2View = nullptr;        // only in levels with the climbing hint
  engine::ParticleSystem* spawnBlockFx = nullptr;  // played where a block respawns
  const HatConfig* hatConfig = nullptr;
  const LevelGroupConfig* levelGroupConfig = nullptr;
  engine::VirtualCamera* gameOverCamera = nullptr;  // the podium camera (priority 11 at game over)
  BlockDelType blockDelType = BlockDelType::Destroy;
  float blockRespawnPeriod = 5;                  // seconds before a picked-up block reappears
  std::uint32_t groundLayer = 0;                 // layer mask of what counts as ground
  engine::Transform* blockPrefab = nullptr;      // template of a respawned block
  MaterialAsset blockDefaultMaterial;            // the look of a free block
  StackSide characterSideDelBlock = StackSide::Up;
  CharacterCollisionDelBlockType characterCollisionDelBlockType = CharacterCollisionDelBlockType::Aling;
  CharacterCollisionDelBlockConfig characterCollisionDelBlockConfig;
  EnemyFindBlockType enemyFindBlockType = EnemyFindBlockType::Melee;
  EnemyAiType enemyAiType = EnemyAiType::Default;
};

}  // namespace Client
