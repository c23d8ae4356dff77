#pragma once
// A small level built in code for the runner tests: stages with floors and blocks, runners
// with their sub-objects, bridges and water, and the runner pipeline run by the frame loop
// exactly as the level's startup runs it (physics steps and trigger callbacks first, then the
// update pipeline, then animation and tweens).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/Haptics.h"
#include "frame/Config.h"
#include "frame/LevelPipeline.h"
#include "frame/SceneData.h"
#include "hats/SkinService.h"
#include "runners/BlockView.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBackWall.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageTransitionPoint.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"
#include "runners/WaterView.h"
#include "support/GameServicesSupport.h"

namespace runnertest {

using engine::GameObject;
using engine::ecs::Entity;

inline constexpr int kGroundLayer = 0;
inline constexpr int kRunnerLayer = 9;
inline constexpr int kBridgeLayer = 11;
inline constexpr float kFrame = 0.02f;     // one physics step per frame
inline constexpr float kRunSpeed = 4;      // units per second of the run animation

// Runs the level's pipelines from the frame loop, like the level's startup behaviour.
class PipelineHost : public engine::Cloneable<PipelineHost> {
 public:
  engine::ecs::Systems* update = nullptr;
  engine::ecs::Systems* fixed = nullptr;
  void Update() override {
    if (update) update->Run();
  }
  void FixedUpdate() override {
    if (fixed) fixed->Run();
  }
};

class RunnerLevel : public ::testing::Test {
 protected:
  RunnerLevel() {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    engine::Joystick::Main().SetScriptedDirection(glm::vec2(0));
    engine::Random::Seed(7);

    GameObject* level = GameObject::Create("Level");
    sceneData = level->AddComponent<Client::SceneData>();
    sceneData->groundLayer = 1u << kGroundLayer;
    sceneData->joystick = &engine::Joystick::Main();
    sceneData->stagesParent = GameObject::Create("Stages")->transform();
    GameObject* camera = GameObject::Create("Camera");
    camera->transform()->SetPosition(glm::vec3(0, 10, -10));
    sceneData->cameraTransform = camera->transform();
    GameObject* water = GameObject::Create("Water");
    water->transform()->SetPosition(glm::vec3(0, -5, 0));
    sceneData->waterView = water->AddComponent<Client::WaterView>();
    GameObject* spawnFx = GameObject::Create("SpawnFx");
    sceneData->spawnBlockFx = spawnFx->AddComponent<engine::ParticleSystem>();
    GameObject* prefab = MakeBlockObject("BlockPrefab", nullptr);
    prefab->SetActive(false);
    sceneData->blockPrefab = prefab->transform();
    sceneData->blockDefaultMaterial = {"Block", {0.8f, 0.8f, 0.8f, 1}};
    host = level->AddComponent<PipelineHost>();
  }

  ~RunnerLevel() override {
    if (systems) systems->Destroy();
    if (fixedSystems) fixedSystems->Destroy();
    testsupport::ResetProcessState();
  }

  // ---- building the level -----------------------------------------------------------

  // A stage whose floor top is at `floorTop`, centred at (x, z), `size` across.
  Client::StageView* AddStage(float floorTop, glm::vec2 centre = {0, 0}, glm::vec2 size = {10, 10}) {
    const int index = sceneData->stagesParent->childCount();
    GameObject* stage = GameObject::Create("Stage" + std::to_string(index), sceneData->stagesParent);
    stage->transform()->SetPosition(glm::vec3(centre.x, floorTop, centre.y));
    auto* view = stage->AddComponent<Client::StageView>();
    view->height = floorTop;
    view->blocksParent = GameObject::Create("Blocks", stage->transform())->transform();
    GameObject* floor = GameObject::Create("Floor" + std::to_string(index), stage->transform());
    floor->SetLayer(kGroundLayer);
    floor->transform()->SetLocalPosition(glm::vec3(0, -0.5f, 0));
    floor->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(size.x, 1, size.y));
    GameObject* wall = GameObject::Create("BackWall" + std::to_string(index), stage->transform());
    view->stageBackWall = wall->AddComponent<Client::StageBackWall>();
    return view;
  }

  // A free block lying on a stage (its centre half a block above `floorPoint`).
  GameObject* AddBlock(Client::StageView* stage, glm::vec3 floorPoint, float yaw = 0) {
    GameObject* block = MakeBlockObject("Block", stage->blocksParent);
    block->transform()->SetPosition(floorPoint + glm::vec3(0, Client::kBlockSizeY / 2, 0));
    block->transform()->SetEulerAngles(glm::vec3(0, yaw, 0));
    return block;
  }

  // A block object as the level builder makes one: a trigger collider on a kinematic body,
  // tagged "Box", on the free-block layer.
  static GameObject* MakeBlockObject(const std::string& name, engine::Transform* parent) {
    GameObject* block = GameObject::Create(name, parent);
    block->tag = Client::kTagBox;
    block->SetLayer(Client::kLayerFreeBlock);
    auto* collider = block->AddComponent<engine::BoxCollider>();
    collider->SetSize(glm::vec3(0.8f, 0.3f, 0.5f));
    collider->SetTrigger(true);
    auto* body = block->AddComponent<engine::Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    block->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box);
    block->AddComponent<Client::BlockView>();
    return block;
  }

  // A runner body with every part the systems use, feet at `feet`, facing +z.
  Client::CharacterView* AddRunner(const std::string& name, glm::vec3 feet) {
    GameObject* body = GameObject::Create(name);
    body->SetLayer(kRunnerLayer);
    body->transform()->SetPosition(feet);
    auto* rb = body->AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetConstraints(engine::kFreezeRotation);
    auto* capsule = body->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.35f);
    capsule->SetHeight(1.6f);
    capsule->SetCenter(glm::vec3(0, 0.15f + 0.8f, 0));
    engine::PhysicMaterial slippery;
    slippery.dynamicFriction = slippery.staticFriction = 0;
    slippery.frictionCombine = engine::PhysicMaterialCombine::Minimum;
    capsule->SetMaterial(slippery);
    auto* animator = body->AddComponent<engine::Animator>(engine::AnimatorController::Runner(kRunSpeed));
    auto* mover = body->AddComponent<Client::CharacterAnimatorMove>();
    mover->animator = animator;
    mover->rb = rb;
    mover->rootTransform = body->transform();
    mover->moveType = Client::CharacterAnimatorMove::MoveType::Rigidbody;

    auto* view = body->AddComponent<Client::CharacterView>();
    view->animator = animator;
    view->animatorMove = mover;
    view->rb = rb;
    view->moveUpType = Client::CharacterView::MoveUpType::Rigidbody;
    view->boxParent = GameObject::Create("Boxes", body->transform())->transform();

    GameObject* pickUp = GameObject::Create("PickUp", body->transform());
    pickUp->tag = Client::kTagPickUp;
    pickUp->SetLayer(kRunnerLayer);
    auto* trigger = pickUp->AddComponent<engine::SphereCollider>();
    trigger->SetRadius(0.5f);
    trigger->SetTrigger(true);
    pickUp->AddComponent<Client::CharacterPickUpView>()->characterView = view;
    view->pickUpTransform = pickUp->transform();

    GameObject* nickname = GameObject::Create("Nickname", body->transform());
    nickname->transform()->SetLocalPosition(glm::vec3(0, 2.5f, 0));
    view->nicknameTransform = nickname->transform();
    view->collisionFx = GameObject::Create("CollisionFx", body->transform())->AddComponent<engine::ParticleSystem>();
    view->addBlockFx = GameObject::Create("AddBlockFx", body->transform())->AddComponent<engine::ParticleSystem>();
    view->hatsParent = GameObject::Create("Hats", body->transform())->transform();
    view->colorBlockMaterial = {"PlayerBlock", {0.2f, 0.6f, 1, 1}};
    return view;
  }

  // The player's runner (its entity is made when the pipeline starts).
  Client::CharacterView* AddPlayer(glm::vec3 feet) {
    sceneData->playerView = AddRunner("Player", feet);
    return sceneData->playerView;
  }

  // An opponent's entity as the spawner makes it: Character, the ground check, the view's entity.
  Entity SpawnOpponent(Client::CharacterView* view) {
    const Entity e = world.NewEntity();
    view->SetEntity(world, e);
    Client::Character& character = world.Get<Client::Character>(e);
    character.view = view;
    character.blockMaterial = {"Enemy", {1, 0.3f, 0.3f, 1}};
    world.Get<Client::Character_GroundCheck>(e);
    return e;
  }

  // A bridge of `length` steps on `stage`, its foot at `foot`, climbing along `heading`
  // degrees about +y (0: toward +z). Its trigger covers the whole stair.
  Client::View::StageBlockBridge* AddBridge(Client::StageView* stage, glm::vec3 foot, int length, float heading = 0) {
    GameObject* bridge = GameObject::Create("Bridge", stage->transform());
    bridge->SetLayer(kBridgeLayer);
    bridge->transform()->SetPosition(foot);
    bridge->transform()->SetEulerAngles(glm::vec3(0, heading, 0));
    auto* trigger = bridge->AddComponent<engine::BoxCollider>();
    trigger->SetTrigger(true);
    trigger->SetSize(glm::vec3(1.5f, 3, static_cast<float>(length)));
    trigger->SetCenter(glm::vec3(0, 1.5f, length / 2.0f));
    auto* view = bridge->AddComponent<Client::View::StageBlockBridge>();
    view->length = length;
    view->blocksParent = GameObject::Create("BridgeBlocks", bridge->transform())->transform();
    GameObject* wall = GameObject::Create("PlayerWall", bridge->transform());
    wall->SetActive(false);
    view->playerWall = wall->transform();
    stage->blockBridges.push_back(view);
    return view;
  }

  // Puts `n` blocks into the runner's stack as the pick-up does, the body on top of them.
  void GiveBlocks(Entity runner, int n) {
    Client::Character& character = world.Get<Client::Character>(runner);
    Client::CharacterView* view = character.view;
    for (int i = 0; i < n; ++i) {
      GameObject* block = MakeBlockObject("Stacked", nullptr);
      block->tag = Client::kTagFound;
      block->GetComponent<engine::BoxCollider>()->SetEnabled(false);
      block->transform()->SetParent(view->boxParent, false);
      block->transform()->SetLocalPosition(glm::vec3(0, -(0.15f + character.boxCount * 0.3f), 0));
      ++character.boxCount;
    }
    view->SetPositionY(character.prevGroundPosition.y + character.boxCount * Client::kBlockSizeY);
    character.cachedPosY = view->transform()->position().y;
  }

  // ---- running ------------------------------------------------------------------------

  // The runner rows of the level's update pipeline.
  static Client::PipelineSubset RunnerRows() { return Client::PipelineSubset(Client::RowsOf({Client::PipelineArea::Runners})); }

  // Builds and initialises the pipelines: `rows` of the update pipeline (the runner rows
  // unless a test asks for more) and the whole fixed-update pipeline.
  void Start(const Client::PipelineSubset& rows = RunnerRows()) {
    systems = std::make_unique<engine::ecs::Systems>(world);
    fixedSystems = std::make_unique<engine::ecs::Systems>(world);
    rows.AddTo(*systems);
    Client::AddPipelineRows(*fixedSystems, Client::LevelFixedUpdateRows());
    systems->Inject(&skinService).Inject(&config).Inject(&stagesService).Inject(sceneData);
    fixedSystems->Inject(sceneData);
    systems->ResolveInjections();
    fixedSystems->ResolveInjections();
    systems->Init();
    fixedSystems->Init();
    host->update = systems.get();
    host->fixed = fixedSystems.get();
  }

  static void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(dt);
  }

  Entity PlayerEntity() const { return sceneData->playerView ? sceneData->playerView->GetEntity() : -1; }
  Client::Character& CharacterOf(Entity e) { return world.Get<Client::Character>(e); }
  static glm::vec3 Feet(const Client::CharacterView* view) { return view->transform()->position(); }
  // Moves a body across the floor at once, keeping its height.
  static void Teleport(Client::CharacterView* view, float x, float z) {
    const float y = view->transform()->position().y;
    view->transform()->SetPosition(glm::vec3(x, y, z));
  }
  template <class T>
  int Count() {
    return world.Filter<T>().End().Count();
  }

  engine::ecs::World world;
  std::unique_ptr<engine::ecs::Systems> systems;
  std::unique_ptr<engine::ecs::Systems> fixedSystems;
  Client::SceneData* sceneData = nullptr;
  Client::Config config;
  Client::StagesService stagesService;
  Client::SkinService skinService;
  PipelineHost* host = nullptr;
};

}  // namespace runnertest
