// A part of the frame: the runner mechanics' update pipeline per frame: the ground probes, contacts,
// stacks, bridges, water and block bookkeeping of a level with 6 runners and of a crowded
// one with 100 runners and 20 000 blocks. The runners walk circles over the block field,
// picking blocks up, bumping into each other and losing blocks, while picked blocks respawn.
// Physics steps run between pipeline runs as in the game but are not timed (bench_frame
// times the whole frame).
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
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/Config.h"
#include "frame/SceneData.h"
#include "hats/SkinService.h"
#include "runners/BlockView.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "frame/LevelPipeline.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"
#include "runners/WaterView.h"

namespace {

using engine::GameObject;

// Simulated seconds per step. Walk turns frame numbers into angles with it and the step hands it
// to Time::BeginFrame, so the runners' speed agrees with the engine's clock.
constexpr float kFrame = 0.02f;

// Holds all that the pipeline works on. The systems get the addresses of config and the services,
// so a Level must stay where it is while its systems live. The world is declared before the
// systems and so is destroyed after them.
struct Level {
  engine::ecs::World world;
  std::unique_ptr<engine::ecs::Systems> systems;
  Client::SceneData* sceneData = nullptr;
  Client::Config config;
  Client::StagesService stagesService;
  Client::SkinService skinService;
  std::vector<Client::CharacterView*> runners;
  // Runs parallel to runners: Walk looks up both with the same index.
  std::vector<glm::vec3> centres;

  // Wires a runner by hand. The body is kinematic because Walk places it directly; forces from the
  // physics steps must not push it off its circle.
  Client::CharacterView* Runner(const std::string& name, glm::vec3 feet) {
    GameObject* body = GameObject::Create(name);
    body->transform()->SetPosition(feet);
    auto* rb = body->AddComponent<engine::Rigidbody>();
    rb->SetKinematic(true);
    auto* view = body->AddComponent<Client::CharacterView>();
    view->rb = rb;
    view->animator = body->AddComponent<engine::Animator>();
    benchsupport::AddStackAndPickUp(body, view);
    view->nicknameTransform = GameObject::Create("Nickname", body->transform())->transform();
    return view;
  }

  // The scene, physics, clock and random generator are global and shared by the benchmarks of this
  // process, so they are reset before anything is created.
  Level(int runnerCount, int blockCount) {
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    engine::Time::Reset();
    engine::Loop::ResetClock();
    // With a fixed seed each run starts from the same random sequence, which keeps timings
    // comparable.
    engine::Random::Seed(3);
    engine::Log::SetQuiet(true);

    GameObject* root = GameObject::Create("Level");
    sceneData = root->AddComponent<Client::SceneData>();
    sceneData->groundLayer = 1u;
    sceneData->blockDelType = Client::BlockDelType::Destroy;
    sceneData->stagesParent = GameObject::Create("Stages")->transform();
    sceneData->cameraTransform = GameObject::Create("Camera")->transform();
    GameObject* water = GameObject::Create("Water");
    water->transform()->SetPosition(glm::vec3(0, -5, 0));
    sceneData->waterView = water->AddComponent<Client::WaterView>();
    // The template for blocks is inactive and far below the level, so it does not count as a block
    // of the field itself.
    GameObject* prefab = benchsupport::Block(nullptr, glm::vec3(0, -100, 0));
    prefab->SetActive(false);
    sceneData->blockPrefab = prefab->transform();

    const benchsupport::BlockField field = benchsupport::BuildBlockField(sceneData->stagesParent, blockCount);
    const float side = field.side;

    for (int i = 0; i < runnerCount; ++i) {
      // Spreads the circle centres evenly on a ring with a quarter of the field's side as radius:
      // 6 runners stand 60 degrees apart.
      const float angle = 6.2831853f * i / runnerCount;
      const glm::vec3 centre(std::cos(angle) * side * 0.25f, 0, std::sin(angle) * side * 0.25f);
      centres.push_back(centre);
      runners.push_back(Runner("Runner" + std::to_string(i), centre));
    }
    // Needs at least one runner, as front() of an empty vector is undefined.
    sceneData->playerView = runners.front();

    systems = std::make_unique<engine::ecs::Systems>(world);
    Client::PipelineSubset(Client::RowsOf({Client::PipelineArea::Runners})).AddTo(*systems);
    systems->Inject(&skinService).Inject(&config).Inject(&stagesService).Inject(sceneData);
    // The injections are resolved before Init, so the systems already have their objects when they
    // start.
    systems->ResolveInjections();
    systems->Init();
    // Starts at 1 because runner 0 was handed over as the player's view; only the others get their
    // entities here.
    for (size_t i = 1; i < runners.size(); ++i) {
      const engine::ecs::Entity e = world.NewEntity();
      runners[i]->SetEntity(world, e);
      world.Get<Client::Character>(e).view = runners[i];
      // Called for its effect alone: on a new entity, Get attaches the component.
      world.Get<Client::Character_GroundCheck>(e);
    }
  }

  // The systems go first, while the scene objects and bodies they worked with still exist.
  ~Level() {
    systems->Destroy();
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
    engine::Log::SetQuiet(false);
  }

  // Moves every runner a little further round its circle (radius 6, a few units a second).
  void Walk(long frame) {
    for (size_t i = 0; i < runners.size(); ++i) {
      // One frame adds 0.6 * 0.02 = 0.012 radians, which at radius 6 is 0.072 units, or 3.6 units
      // a second. Adding i shifts each runner by one radian, so they do not move in step.
      const float a = 0.6f * frame * kFrame + static_cast<float>(i);
      const glm::vec3 at = centres[i] + glm::vec3(std::cos(a) * 6, 0, std::sin(a) * 6);
      engine::Transform* body = runners[i]->transform();
      // Only x and z come from the circle; the height is kept, so vertical moves made by the
      // pipeline last.
      body->SetPosition(glm::vec3(at.x, body->position().y, at.z));
    }
  }
};

void RunLevel(benchmark::State& state, int runnerCount, int blockCount) {
  Level level(runnerCount, blockCount);
  long frame = 0;
  // The runners move before the physics step, so the step and the pipeline run after it both work
  // with this frame's positions.
  const auto step = [&] {
    level.Walk(frame++);
    engine::Time::BeginFrame(kFrame);
    engine::PhysicsWorld::Get().Step();
  };
  // 100 steps are 2 seconds of simulated time.
  for (int i = 0; i < 100; ++i) {  // warm up: stacks grow, respawns start
    step();
    level.systems->Run();
  }
  for (auto _ : state) {
    step();
    const auto start = std::chrono::steady_clock::now();
    level.systems->Run();
    const auto end = std::chrono::steady_clock::now();
    // Reports only the pipeline's share; this takes effect because the benchmarks are registered
    // with UseManualTime.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  int carried = 0;
  for (const engine::ecs::Entity e : level.world.Filter<Client::Character>().End())
    carried += level.world.Get<Client::Character>(e).boxCount;
  state.counters["runners"] = runnerCount;
  state.counters["blocks"] = blockCount;
  state.counters["carried"] = carried;
  // Counts the respawn requests pending at the end, not those served during the run.
  state.counters["respawns"] = level.world.Filter<Client::BlockRespawnCmd>().End().Count();
}

void BM_PartRunnerRows_6Runners(benchmark::State& state) { RunLevel(state, 6, 400); }
// The minimum time is measured in reported time, so the untimed steps make the real run longer
// than half a second.
BENCHMARK(BM_PartRunnerRows_6Runners)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_PartRunnerRows_100Runners20000Blocks(benchmark::State& state) { RunLevel(state, 100, 20000); }
BENCHMARK(BM_PartRunnerRows_100Runners20000Blocks)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
