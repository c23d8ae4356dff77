#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "frame/LevelSettings.h"
#include "opponents/EnemyType.h"

namespace Client {

// One level as written in assets/levels/NAME.json (docs/levels.md explains every field).
// Positions on a stage are given in the floor plane as (x, z); the stage's floor height
// supplies y. Everything here is plain data: LevelFile reads it, LevelCheck judges it and
// the level builder turns it into a scene.

// Block geometry shared by the file format, the checker, the builder and the generator.
namespace LevelUnits {
inline constexpr float kBlockHeight = 0.3f;   // one block; stage heights are counted in it
inline constexpr float kBlockWidth = 0.8f;    // x size of a block
inline constexpr float kBlockDepth = 0.5f;    // z size of a block
inline constexpr float kBridgeStepDepth = 1;  // each bridge step is one unit long, 0.3 high
inline constexpr float kHeightTolerance = 0.001f;
}  // namespace LevelUnits

// A free block authored at a place: floor point and heading.
struct BlockPlace {
  glm::vec2 position{0};  // (x, z) on the stage floor
  float yaw = 0;          // degrees about +y
};

// Blocks in rows and columns around a centre.
struct BlockGrid {
  glm::vec2 center{0};  // (x, z)
  int columns = 1;      // along x
  int rows = 1;         // along z
  glm::vec2 spacing{1.2f, 1.2f};
  float yaw = 0;
};

// Blocks strewn at random (a seeded generator of the level, so every load is the same).
struct BlockScatter {
  int count = 0;
  std::uint32_t seed = 1;
  float margin = 0.6f;                // distance kept from the floor's edges
  std::optional<glm::vec4> area;      // (minX, minZ, maxX, maxZ); default: the whole floor
};

struct StageBlocks {
  std::vector<BlockPlace> items;
  std::vector<BlockGrid> grids;
  std::vector<BlockScatter> scatters;
};

// A solid box standing on a stage floor: the back wall, ledge walls, rails.
struct WallData {
  glm::vec2 position{0};     // (x, z) of its foot's centre
  glm::vec3 size{1, 2, 0.3f};  // width, height, depth
  float heading = 0;         // degrees about +y
  // How much of it is drawn, from its foot; the rest stops runners unseen (a low rail that
  // still holds back a runner on a tall stack). Default: all of it.
  std::optional<float> visibleHeight;
};

// A stair of `length` steps from this stage's floor up to the next stage.
struct BridgeData {
  glm::vec2 position{0};  // (x, z) of the foot of the stair (centre of its lower edge)
  float heading = 0;      // degrees about +y; 0 climbs toward +z
  int length = 10;        // steps, one block each
  float width = 1.5f;
};

// A place from which runners climb a ledge onto the next stage.
struct TransitionData {
  glm::vec2 start{0};  // on this stage
  glm::vec2 end{0};    // on the next stage
  float startDistance = 1;
  float stopDistance = 1;
};

struct StageData {
  glm::vec3 position{0};        // centre of the floor's top; y is the floor height
  glm::vec2 size{12, 20};       // (x, z) extent of the floor
  std::optional<float> depth;   // thickness of the floor slab; default: down to the tower's foot
  MaterialAsset material{"Stage", {0.55f, 0.7f, 0.85f, 1}};
  StageBlocks blocks;
  std::optional<WallData> backWall;
  std::vector<WallData> walls;
  std::vector<BridgeData> bridges;
  std::vector<TransitionData> transitionPoints;
  std::optional<glm::vec2> directionFx;  // where the climbing hint plays on this stage
};

// How the water rises once the race has started.
struct WaterData {
  float height = -1;   // start height (below the bottom stage's floor)
  float delay = 0;     // seconds after the race start before it rises
  float speed = 0;     // units per second (when no schedule is given)
  std::optional<float> maxHeight;  // it stops rising here
  struct Key {
    float time = 0;    // seconds after the race start
    float height = 0;  // height reached at that time
  };
  std::vector<Key> schedule;  // when set: heights reached at times, straight lines between
};

struct RunnerStart {
  glm::vec2 position{0};  // (x, z) on the bottom stage
  float heading = 0;      // degrees about +y
  float speedMultiplier = 1;  // scales the run animation's root motion
};

struct OpponentData {
  RunnerStart start;
  EnemyType enemyType = EnemyType::Calm;
  bool shouldSwitchTypeWithPeriod = false;
  float switchTypePeriod = 15;
  bool isRandomized = false;
};

struct PodiumPoint {
  glm::vec3 position{0};
  float heading = 0;
};

struct PodiumData {
  glm::vec3 position{0};   // centre of the podium's foot
  float heading = 0;
  std::vector<PodiumPoint> points;  // where the runner of place k stands
  bool fx = true;          // confetti when the podium shows
};

struct CameraData {
  glm::vec3 followOffset{0, 9, -8};  // main camera, from the player's body
  glm::vec3 podiumPosition{0, 0, 0};
  glm::vec3 podiumLookAt{0, 0, 0};
  bool podiumGiven = false;          // false: placed in front of the podium
};

struct ArrowData {
  glm::vec3 position{0};
  float heading = 0;
};

struct LevelSettingsData {
  float blockRespawnPeriod = 5;
  BlockDelType blockDelType = BlockDelType::Destroy;
  StackSide characterSideDelBlock = StackSide::Up;
  CharacterCollisionDelBlockType characterCollisionDelBlockType = CharacterCollisionDelBlockType::Aling;
  CharacterCollisionDelBlockConfig characterCollisionDelBlockConfig;
  EnemyFindBlockType enemyFindBlockType = EnemyFindBlockType::Melee;
  EnemyAiType enemyAiType = EnemyAiType::Default;
  MaterialAsset blockDefaultMaterial{"Block", {0.85f, 0.85f, 0.85f, 1}};
  MaterialAsset playerBlockMaterial{"PlayerBlock", {0.2f, 0.6f, 1, 1}};
};

struct LevelData {
  std::string name;  // the scene name: the file's name without ".json"
  int format = 1;
  LevelSettingsData settings;
  std::optional<float> lobbyDuration;  // replaces Config.lobby.durationConnectedOtherPlayers here
  bool climbingHint = false;
  std::vector<StageData> stages;  // bottom first
  glm::vec2 crown{0};             // (x, z) on the last stage
  WaterData water;
  RunnerStart player;
  std::vector<OpponentData> opponents;
  PodiumData podium;
  CameraData cameras;
  std::optional<ArrowData> arrow;
};

}  // namespace Client
