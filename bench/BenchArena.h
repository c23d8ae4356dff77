#pragma once
// The synthetic arena of the opponent and whole-frame benchmarks: opponents as the level
// builder makes them (body, animator, navigation agent, pick-up and sight triggers, the
// level's physics layers and layer matrix) on one large floor of free blocks with its navmesh, driven by the level's real update and fixed
// pipelines from the frame loop, with the physics step and the navigation crowd in their
// loop phases as in the game.
#include "BenchBlockField.h"
#include "content/Layers.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/Config.h"
#include "frame/LevelPipeline.h"
#include "frame/SceneData.h"
#include "hats/SkinService.h"
#include "opponents/CharacterEyeView.h"
#include "opponents/EnemyView.h"
#include "opponents/OpponentComponents.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StagesService.h"
#include "runners/WaterView.h"

namespace benchsupport {

// The headless frame step.
inline const float kHeadlessFrame = engine::Time::fixedDeltaTime;  // floodtower's headless frame: one physics step

// Runs the level's pipelines from the frame loop, as the level's start-up behaviour does.
class PipelineHost : public engine::Cloneable<PipelineHost> {
 public:
  engine::ecs::Systems* update = nullptr;
  engine::ecs::Systems* fixed = nullptr;
  void Update() override { update->Run(); }
  void FixedUpdate() override { fixed->Run(); }
};

struct Arena {
  engine::ecs::World world;
  std::unique_ptr<engine::ecs::Systems> systems;
  std::unique_ptr<engine::ecs::Systems> fixed;
  Client::SceneData* sceneData = nullptr;
  Client::Config config;
  Client::StagesService stagesService;
  Client::SkinService skinService;

  // An inactive opponent body as the level builder makes one.
  void Opponent(int i, glm::vec3 feet) {
    using engine::GameObject;
    GameObject* body = GameObject::Create("Enemy" + std::to_string(i), sceneData->enemiesParent);
    body->SetLayer(Client::Layers::kEnemy);
    body->transform()->SetPosition(feet);
    auto* rb = body->AddComponent<engine::Rigidbody>();
    rb->SetKinematic(true);
    auto* animator = body->AddComponent<engine::Animator>(engine::AnimatorController::Runner(4));
    animator->applyRootMotion = false;
    auto* mover = body->AddComponent<Client::CharacterAnimatorMove>();
    mover->animator = animator;
    mover->rootTransform = body->transform();
    auto* view = body->AddComponent<Client::CharacterView>();
    view->rb = rb;
    view->animator = animator;
    view->animatorMove = mover;
    view->navAgent = body->AddComponent<engine::NavAgent>();
    benchsupport::AddStackAndPickUp(body, view);
    view->pickUpTransform->gameObject()->SetLayer(Client::Layers::kPickUp);
    GameObject* eye = GameObject::Create("Eye", view->pickUpTransform);
    eye->SetLayer(Client::Layers::kSight);
    auto* sight = eye->AddComponent<engine::SphereCollider>();
    sight->SetRadius(4.5f);
    sight->SetTrigger(true);
    eye->AddComponent<Client::CharacterEyeView>()->characterView = view;
    view->nicknameTransform = GameObject::Create("Nickname", body->transform())->transform();
    auto* enemy = body->AddComponent<Client::EnemyView>();
    enemy->isRandomized = true;  // calm and aggressive ones, some of them switching
    enemy->switchTypePeriod = 5;
    body->SetActive(false);
  }

  // The update pipeline holds the runner and opponent rows; `probes` may place timing
  // systems around rows.
  Arena(int opponentCount, int blockCount, Client::EnemyAiType aiType,
        const std::function<void(Client::PipelineSubset&)>& probes = {}) {
    using engine::GameObject;
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    engine::Navigation::Get().Clear();
    engine::Time::Reset();
    engine::Loop::ResetClock();
    engine::Random::Seed(3);
    engine::Log::SetQuiet(true);
    Client::Layers::ConfigureCollisionMatrix();

    GameObject* root = GameObject::Create("Level");
    sceneData = root->AddComponent<Client::SceneData>();
    sceneData->groundLayer = Client::Layers::kGroundMask;
    sceneData->enemyAiType = aiType;
    sceneData->enemyFindBlockType = Client::EnemyFindBlockType::Melee;
    sceneData->stagesParent = GameObject::Create("Stages")->transform();
    sceneData->enemiesParent = GameObject::Create("Enemies")->transform();
    sceneData->cameraTransform = GameObject::Create("Camera")->transform();
    GameObject* water = GameObject::Create("Water");
    water->transform()->SetPosition(glm::vec3(0, -5, 0));
    sceneData->waterView = water->AddComponent<Client::WaterView>();
    GameObject* prefab = Block(nullptr, glm::vec3(0, -100, 0));
    prefab->SetActive(false);
    sceneData->blockPrefab = prefab->transform();
    config.enemyDefaultSpeed = 3;
    for (int i = 0; i < opponentCount; ++i) config.nicknames.push_back("N" + std::to_string(i));
    config.enemies.materials = {{"Red", {1, 0, 0, 1}}};

    const BlockField field = BuildBlockField(sceneData->stagesParent, blockCount);
    field.floor->SetLayer(Client::Layers::kGround);
    const float side = field.side;
    engine::NavMeshSource source;
    source.AddBox(glm::vec3(0, -0.5f, 0), glm::vec3(side, 1, side));
    engine::NavMeshSettings coarse;
    coarse.cellSize = 0.3f;  // a quick bake of a large floor; the paths are what counts here
    GameObject::Create("NavMesh")->AddComponent<engine::NavMeshSurface>()->Build(source, coarse);

    // The runners start spread over a disc whose area grows with the field's (a sunflower
    // spiral: equal area per runner), so a bigger arena is the same crowd over more ground,
    // not the same ring packed tighter.
    for (int i = 0; i < opponentCount; ++i) {
      const float angle = 2.3999632f * static_cast<float>(i);
      const float radius = side * 0.3f * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(opponentCount));
      Opponent(i, glm::vec3(std::cos(angle) * radius, 0, std::sin(angle) * radius));
    }

    systems = std::make_unique<engine::ecs::Systems>(world);
    fixed = std::make_unique<engine::ecs::Systems>(world);
    Client::PipelineSubset rows(Client::RowsOf({Client::PipelineArea::Runners, Client::PipelineArea::Opponents}));
    if (probes) probes(rows);
    rows.AddTo(*systems);
    Client::AddPipelineRows(*fixed, Client::LevelFixedUpdateRows());
    systems->Inject(&skinService).Inject(&config).Inject(&stagesService).Inject(sceneData);
    fixed->Inject(sceneData);
    systems->Init();
    fixed->Init();
    auto* host = root->AddComponent<PipelineHost>();
    host->update = systems.get();
    host->fixed = fixed.get();

    for (int i = 0; i < opponentCount; ++i) world.Get<Client::EnemyInitCmd>(world.NewEntity()).id = i;
    engine::Loop::RunFrame(kHeadlessFrame);
    world.Get<Client::EnemyAllActivateAiCmd>(world.NewEntity());
  }

  ~Arena() {
    systems->Destroy();
    fixed->Destroy();
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    engine::Navigation::Get().Clear();
    engine::Log::SetQuiet(false);
  }

  // The blocks the opponents carry now.
  int Carried() {
    int carried = 0;
    for (const engine::ecs::Entity e : world.Filter<Client::Enemy, Client::Character>().End())
      carried += world.Get<Client::Character>(e).boxCount;
    return carried;
  }
};

}  // namespace benchsupport
