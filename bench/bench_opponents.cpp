// Cost of the opponents' systems per frame (spawning, the default behaviour with its state
// machine and navigation refresh, the bridge climber, activation and sight) inside the full
// runner pipeline: opponents collect blocks on a large stage, chase and bump into each other.
// Only the opponents' rows are timed; the runner mechanics, physics and the navigation crowd
// run between them as in the game.
#include <benchmark/benchmark.h>

#include "BenchBlockField.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/Config.h"
#include "frame/SceneData.h"
#include "hats/SkinService.h"
#include "opponents/CharacterEyeSystem.h"
#include "opponents/CharacterEyeView.h"
#include "opponents/EnemyAiSystem.h"
#include "opponents/EnemyAllActivateAiSystem.h"
#include "opponents/EnemyClearAiSystem.h"
#include "opponents/EnemyInitSystem.h"
#include "opponents/EnemyView.h"
#include "opponents/Enemy_AiBridge_System.h"
#include "opponents/OpponentComponents.h"
#include "runners/BlockView.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "frame/LevelPipeline.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"
#include "runners/WaterView.h"

namespace {

using engine::GameObject;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;

// Adds up the time between its start and stop systems, over every run of the pipeline.
struct Stopwatch {
  Clock::time_point started;
  double seconds = 0;
};
class StopwatchStart : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  explicit StopwatchStart(Stopwatch& w) : watch_(w) {}
  void Run() override { watch_.started = Clock::now(); }

 private:
  Stopwatch& watch_;
};
class StopwatchStop : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  explicit StopwatchStop(Stopwatch& w) : watch_(w) {}
  void Run() override { watch_.seconds += std::chrono::duration<double>(Clock::now() - watch_.started).count(); }

 private:
  Stopwatch& watch_;
};

// Runs the level's pipelines from the frame loop.
class Host : public engine::Cloneable<Host> {
 public:
  engine::ecs::Systems* update = nullptr;
  engine::ecs::Systems* fixed = nullptr;
  void Update() override { update->Run(); }
  void FixedUpdate() override { fixed->Run(); }
};

struct Level {
  engine::ecs::World world;
  std::unique_ptr<engine::ecs::Systems> systems;
  std::unique_ptr<engine::ecs::Systems> fixed;
  Client::SceneData* sceneData = nullptr;
  Client::Config config;
  Client::StagesService stagesService;
  Client::SkinService skinService;
  Stopwatch watch;

  // An inactive opponent body as the level builder makes one.
  void Opponent(int i, glm::vec3 feet) {
    GameObject* body = GameObject::Create("Enemy" + std::to_string(i), sceneData->enemiesParent);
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
    view->moveUpType = Client::CharacterView::MoveUpType::Transform;
    view->boxParent = GameObject::Create("Boxes", body->transform())->transform();
    GameObject* pickUp = GameObject::Create("PickUp", body->transform());
    pickUp->tag = Client::kTagPickUp;
    auto* trigger = pickUp->AddComponent<engine::SphereCollider>();
    trigger->SetRadius(0.5f);
    trigger->SetTrigger(true);
    pickUp->AddComponent<Client::CharacterPickUpView>()->characterView = view;
    view->pickUpTransform = pickUp->transform();
    GameObject* eye = GameObject::Create("Eye", pickUp->transform());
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

  Level(int opponentCount, int blockCount, Client::EnemyAiType aiType) {
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    engine::Time::Reset();
    engine::Loop::ResetClock();
    engine::Random::Seed(3);
    engine::Log::SetQuiet(true);

    GameObject* root = GameObject::Create("Level");
    sceneData = root->AddComponent<Client::SceneData>();
    sceneData->groundLayer = 1u;
    sceneData->enemyAiType = aiType;
    sceneData->enemyFindBlockType = Client::EnemyFindBlockType::Melee;
    sceneData->stagesParent = GameObject::Create("Stages")->transform();
    sceneData->enemiesParent = GameObject::Create("Enemies")->transform();
    sceneData->cameraTransform = GameObject::Create("Camera")->transform();
    GameObject* water = GameObject::Create("Water");
    water->transform()->SetPosition(glm::vec3(0, -5, 0));
    sceneData->waterView = water->AddComponent<Client::WaterView>();
    GameObject* prefab = benchsupport::Block(nullptr, glm::vec3(0, -100, 0));
    prefab->SetActive(false);
    sceneData->blockPrefab = prefab->transform();
    config.enemyDefaultSpeed = 3;
    for (int i = 0; i < opponentCount; ++i) config.nicknames.push_back("N" + std::to_string(i));
    config.enemies.materials = {{"Red", {1, 0, 0, 1}}};

    const benchsupport::BlockField field = benchsupport::BuildBlockField(sceneData->stagesParent, blockCount);
    const float side = field.side;
    engine::NavMeshSource source;
    source.AddBox(glm::vec3(0, -0.5f, 0), glm::vec3(side, 1, side));
    engine::NavMeshSettings coarse;
    coarse.cellSize = 0.3f;  // a quick bake of a large floor; the paths are what counts here
    GameObject::Create("NavMesh")->AddComponent<engine::NavMeshSurface>()->Build(source, coarse);

    for (int i = 0; i < opponentCount; ++i) {
      const float angle = 6.2831853f * i / opponentCount;
      Opponent(i, glm::vec3(std::cos(angle) * side * 0.3f, 0, std::sin(angle) * side * 0.3f));
    }

    systems = std::make_unique<engine::ecs::Systems>(world);
    fixed = std::make_unique<engine::ecs::Systems>(world);
    const auto start = [this](engine::ecs::Systems& s) { s.Add<StopwatchStart>(watch); };
    const auto stop = [this](engine::ecs::Systems& s) { s.Add<StopwatchStop>(watch); };
    Client::PipelineSubset(Client::RowsOf({Client::PipelineArea::Runners, Client::PipelineArea::Opponents}))
        .Before("EnemyInitSystem", start)
        .After("EnemyAllActivateAiSystem", stop)
        .Before("CharacterEyeSystem", start)
        .After("CharacterEyeSystem", stop)
        .AddTo(*systems);
    Client::AddPipelineRows(*fixed, Client::LevelFixedUpdateRows());
    systems->Inject(&skinService).Inject(&config).Inject(&stagesService).Inject(sceneData);
    fixed->Inject(sceneData);
    systems->Init();
    fixed->Init();
    auto* host = root->AddComponent<Host>();
    host->update = systems.get();
    host->fixed = fixed.get();

    for (int i = 0; i < opponentCount; ++i) world.Get<Client::EnemyInitCmd>(world.NewEntity()).id = i;
    engine::Loop::RunFrame(kFrame);
    world.Get<Client::EnemyAllActivateAiCmd>(world.NewEntity());
  }

  ~Level() {
    systems->Destroy();
    fixed->Destroy();
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    engine::Log::SetQuiet(false);
  }
};

void RunLevel(benchmark::State& state, int opponents, int blocks, Client::EnemyAiType aiType) {
  Level level(opponents, blocks, aiType);
  for (int i = 0; i < 120; ++i) engine::Loop::RunFrame(kFrame);  // warm up: everyone on the move
  for (auto _ : state) {
    const double before = level.watch.seconds;
    engine::Loop::RunFrame(kFrame);
    state.SetIterationTime(level.watch.seconds - before);
  }
  int carried = 0;
  for (const engine::ecs::Entity e : level.world.Filter<Client::Enemy, Client::Character>().End())
    carried += level.world.Get<Client::Character>(e).boxCount;
  state.counters["opponents"] = opponents;
  state.counters["blocks"] = blocks;
  state.counters["carried"] = carried;
}

void BM_Opponents_Default_6(benchmark::State& state) { RunLevel(state, 6, 400, Client::EnemyAiType::Default); }
// Fixed frame counts: the timed part is a few microseconds of a frame that costs far more.
BENCHMARK(BM_Opponents_Default_6)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_Opponents_Default_100(benchmark::State& state) { RunLevel(state, 100, 20000, Client::EnemyAiType::Default); }
BENCHMARK(BM_Opponents_Default_100)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_Opponents_Bridge_6(benchmark::State& state) { RunLevel(state, 6, 400, Client::EnemyAiType::BlockBridge); }
BENCHMARK(BM_Opponents_Bridge_6)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// One block choice among many: the nearest of 20 000 blocks (the Melee rule walks them all).
void BM_Opponents_MeleeChoiceOf20000(benchmark::State& state) {
  engine::SceneManager::Get().Reset();
  GameObject* parent = GameObject::Create("Blocks");
  for (int i = 0; i < 20000; ++i)
    GameObject::Create("B", parent->transform())->transform()->SetPosition(glm::vec3(i % 141, 0, i / 141));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Client::Systems::EnemyAiSystem::GetBlock(parent->transform(), glm::vec3(70, 0, 70), Client::EnemyFindBlockType::Melee));
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_Opponents_MeleeChoiceOf20000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

}  // namespace
