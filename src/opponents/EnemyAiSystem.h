#pragma once
#include <glm/glm.hpp>

#include "engine/ecs/Systems.h"
#include "frame/LevelSettings.h"
#include "runners/NearestBlockIndex.h"

namespace engine {
class Transform;
}

namespace Client {
class SceneData;
class StagesService;
class StageTransitionPoint;
class CharacterView;
struct Character;
struct CharacterEye;
struct Enemy;
struct SkippedBlocks;
}  // namespace Client

namespace Client::Systems {

// The default opponent behaviour, one state machine per opponent with EnemyAiDefault: walk
// the current stage from block to block, and once high enough for the next stage run to the
// nearest ledge and climb it; aggressive opponents chase runners in sight that carry more
// blocks; an eliminated opponent sinks. A turn applies the state requested in the previous
// turn (newAiState), then the rules of the current state request the next one.
class EnemyAiSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // All opponents set their navigation destinations together, once per this many seconds:
  // planning a path is the costly call.
  static constexpr float kNavigationPeriod = 0.3f;
  // How fast the body turns toward its look point while climbing a ledge (degrees/second).
  static constexpr float kLookDegreesPerSecond = 230;
  // Ways out of a stall. A moving opponent whose body has not moved kProgressDistance for
  // kStillSeconds gives up what it is doing: the block (chosen again only after another),
  // the ledge (another one is tried), the chase (runners are left alone for
  // kChaseCooldownSeconds) or the climb.
  static constexpr float kProgressDistance = 0.3f;
  static constexpr float kStillSeconds = 2.0f;
  static constexpr float kChaseCooldownSeconds = 5.0f;
  // A block not reached in kBoxSeconds plus twice the straight walk is given up, as is one
  // whose path ends farther than kGoalReach from it (out of reach of the navmesh).
  static constexpr float kBoxSeconds = 3.0f;
  static constexpr float kGoalReach = 0.75f;
  // Standing at a block this long without picking it up (it lies where the pick-up does not
  // reach it) gives it up too.
  static constexpr float kAtBoxSeconds = 0.75f;
  // A climb over a ledge that has not ended after this long is called off.
  static constexpr float kClimbSeconds = 4.0f;
  // A runner standing this much above the chaser's feet cannot be reached by walking.
  static constexpr float kReachableRise = 0.3f + 0.05f;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

  // A block under `parent` to fetch: Random draws a child, Melee takes the child nearest to
  // `point` (the first of equals); null without children or for other values. With a grid,
  // Melee looks only at the cells around `point` and chooses the same.
  static engine::Transform* GetBlock(const engine::Transform* parent, const glm::vec3& point,
                                     EnemyFindBlockType findBlockType, NearestBlockIndex* grid = nullptr);
  // The same choice among the children that are not `skipped` (blocks given up on); among all
  // of them when every child is skipped.
  static engine::Transform* GetBlockExcept(const engine::Transform* parent, const glm::vec3& point,
                                           EnemyFindBlockType findBlockType, const SkippedBlocks& skipped,
                                           NearestBlockIndex* grid = nullptr);
  // A block that is no longer free under `parent`: picked up (tagged "Found"), moved or gone.
  static bool IsBlockTaken(const engine::Transform* block, const engine::Transform* parent);

 private:
  // What one opponent's turn reads once at its start.
  struct Turn {
    engine::ecs::Entity entity;
    Enemy& enemy;
    Character& character;
    CharacterEye& eye;
    CharacterView& view;
    glm::vec3 pos;   // the body
    glm::vec3 pick;  // the pick-up point, on the ground under the body
    bool isNavigationFrame;
    float dt;
  };

  void RunTurn(Turn& t);
  void ApplyTransition(Turn& t);
  void LeaveLedge(Turn& t);
  void EnterState(Turn& t);
  void Chase(Turn& t);
  void StateLogic(Turn& t);
  void FindBox(Turn& t);
  void FollowGround(Turn& t);
  // The ways out of a stall, checked after the state's own rules.
  void WatchProgress(Turn& t);
  void GiveUp(Turn& t);
  bool CanReach(const Turn& t, const Character& target) const;
  StageTransitionPoint* ChooseTransitionPoint(const Turn& t) const;
  void RefreshStage(Enemy& enemy) const;
  void Navigate(Turn& t);
  void SwitchType(Turn& t);
  void Look(Turn& t);
  // The Character of the runner `view`, when it is a runner of this world.
  Character* CharacterOf(const CharacterView* view, Enemy** enemy = nullptr);

  SceneData* _sceneData = nullptr;
  NearestBlockIndex _blockGrid;  // the free blocks of the stages by place
  StagesService* _stagesService = nullptr;
  engine::ecs::Filter* _enemies = nullptr;  // Enemy + Character + CharacterEye + EnemyAiDefault
  float updateTime = 0;                     // frame time accumulated modulo kNavigationPeriod
};

}  // namespace Client::Systems
