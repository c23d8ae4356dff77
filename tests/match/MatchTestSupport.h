#pragma once
// A small level for the match-flow tests: the real interface canvas, stages, a podium, a
// podium camera, opponents' bodies waiting under the enemies parent, and runner entities made
// by hand. The match rows of the level's update pipeline run, one frame per call, with a
// probe where the ad results are stripped.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/AdComponents.h"
#include "content/CanvasBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EcsUiEvents.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "frame/CanvasView.h"
#include "frame/Config.h"
#include "frame/LevelPipeline.h"
#include "frame/SceneData.h"
#include "hats/HatConfig.h"
#include "hats/HatPopup.h"
#include "match/GameSession.h"
#include "match/LeaderboardService.h"
#include "match/MatchComponents.h"
#include "match/PedestalView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "screens/Tutorial2View.h"
#include "support/GameServicesSupport.h"

namespace matchtest {

using engine::GameObject;
using engine::ecs::Entity;

// Records, for each run, what a system placed at the end of the pipeline saw.
class ProbeSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Run() override {
    startEvents.push_back(world->Filter<Client::GameStartEvent>().End().Count());
    std::vector<bool> finishes;
    for (const Entity e : world->Filter<Client::GameFinishEvent>().End())
      finishes.push_back(world->Get<Client::GameFinishEvent>(e).isWin);
    finishEvents.push_back(finishes);
  }
  std::vector<int> startEvents;                 // per run: GameStartEvent entities seen
  std::vector<std::vector<bool>> finishEvents;  // per run: the isWin of each GameFinishEvent seen
};

class MatchLevel : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;

  MatchLevel() {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    hats.hats.resize(3);
    engine::SceneManager::Get().Register("MatchTest", [this](engine::Scene&) { Build(); });
    EXPECT_TRUE(engine::SceneManager::Get().LoadSceneNow("MatchTest"));
  }

  ~MatchLevel() override {
    if (systems) systems->Destroy();
    testsupport::ResetProcessState();
  }

  // A fresh level and world for the next case of a table.
  void Restart() {
    if (systems) systems->Destroy();
    systems.reset();
    world.Destroy();
    leaderboard = Client::LeaderboardService();
    engine::Time::Reset();
    EXPECT_TRUE(engine::SceneManager::Get().LoadSceneNow("MatchTest"));
  }

  // ---- the level ----------------------------------------------------------------------

  void Build() {
    canvas = BuildLevelCanvas(&hats);
    canvasView = canvas.canvasView;

    GameObject* level = GameObject::Create("Level");
    sceneData = level->AddComponent<Client::SceneData>();
    sceneData->stagesParent = GameObject::Create("Stages")->transform();
    sceneData->enemiesParent = GameObject::Create("Enemies")->transform();
    sceneData->levelArrow = GameObject::Create("LevelArrow");

    GameObject* podium = GameObject::Create("Podium");
    podium->SetActive(false);
    pedestal = podium->AddComponent<Client::PedestalView>();
    for (int k = 0; k < 3; ++k) {
      GameObject* place = GameObject::Create("Place" + std::to_string(k), podium->transform());
      place->transform()->SetPosition(glm::vec3(20 + 2 * k, 5 - k * 0.4f, 50));
      place->transform()->SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
      pedestal->characterPoints.push_back(place->transform());
    }
    sceneData->pedestalView = pedestal;

    GameObject* camera = GameObject::Create("PodiumCamera");
    sceneData->gameOverCamera = camera->AddComponent<engine::VirtualCamera>();
    sceneData->gameOverCamera->priority = 0;
  }

  // A stage with its floor at `height`, the next child of the stages parent.
  Client::StageView* AddStage(float height) {
    const int index = sceneData->stagesParent->childCount();
    GameObject* stage = GameObject::Create("Stage" + std::to_string(index), sceneData->stagesParent);
    stage->transform()->SetPosition(glm::vec3(0, height, index * 20.0f));
    auto* view = stage->AddComponent<Client::StageView>();
    view->height = height;
    view->blocksParent = GameObject::Create("Blocks", stage->transform())->transform();
    return view;
  }

  // `n` opponents' bodies waiting, inactive, for the lobby to bring them in.
  void AddWaitingOpponents(int n) {
    for (int i = 0; i < n; ++i) GameObject::Create("Enemy" + std::to_string(i), sceneData->enemiesParent)->SetActive(false);
  }

  void AddClimbingHint() { sceneData->tutorial2View = GameObject::Create("Tutorial2")->AddComponent<Client::Tutorial2View>(); }

  // A runner entity with a body on `stage` carrying `boxes` blocks (its body and ranking
  // height on top of them).
  Entity AddRunner(const std::string& name, Client::StageView* stage, int boxes, bool isPlayer = false) {
    GameObject* body = GameObject::Create(name);
    auto* view = body->AddComponent<Client::CharacterView>();
    view->boxParent = GameObject::Create("Boxes", body->transform())->transform();
    const float floor = stage ? stage->height : 0;
    body->transform()->SetPosition(glm::vec3(0, floor + boxes * Client::kBlockSizeY, 0));

    const Entity e = world.NewEntity();
    view->SetEntity(world, e);
    Client::Character& character = world.Get<Client::Character>(e);
    character.view = view;
    character.stage = stage;
    character.boxCount = boxes;
    character.cachedPosY = body->transform()->position().y;
    if (isPlayer) world.Get<Client::Player>(e);
    return e;
  }

  // ---- running ------------------------------------------------------------------------

  // Builds the rows and initialises them (the start screen opens): the match rows and the
  // ad strips, with the probe right before the ad strips; the click events are stripped at
  // the very end, as the UI emitter registers them.
  void Start() {
    systems = std::make_unique<engine::ecs::Systems>(world);
    Client::PipelineSubset(Rows() | Client::StripsOf({Client::PipelineArea::Ads}))
        .Before("AdInterstitialResult", [this](engine::ecs::Systems& s) { probe = &s.Add<ProbeSystem>(); })
        .AddTo(*systems);
    systems->OneFrameAtEnd<engine::EcsUiClickEvent>();
    systems->Inject(&leaderboard).Inject(&session).Inject(&config).Inject(canvasView).Inject(sceneData);
    systems->ResolveInjections();
    systems->Init();
  }
  // The match rows a test runs: the match flow without the results screen, unless a test
  // asks for it.
  virtual Client::PipelineRowFilter Rows() {
    return Client::Except(Client::RowsOf({Client::PipelineArea::Match}), Client::RowsNamed({"UI_FinalStatsScreenSystem"}));
  }

  // One frame of `dt` seconds: the clock moves on, then the pipeline runs.
  void Frame(float dt = kFrame) {
    engine::Time::BeginFrame(dt);
    systems->Run();
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }

  // A tap on a widget, seen by the next run (as the UI emitter makes it between runs).
  void Click(const std::string& widget) { world.Get<engine::EcsUiClickEvent>(world.NewEntity()).widgetName = widget; }

  // Taps start and runs the lobby through to the race (no opponents wait in this level unless added).
  void StartRace() {
    Click("start.start");
    while (Count<Client::GameState>() == 0) Frame();
    Frame();  // the race's first frame: Init -> Run
  }

  template <class T>
  int Count() {
    return world.Filter<T>().End().Count();
  }
  template <class T>
  T* First() {
    const Entity e = world.Filter<T>().End().First();
    return e == engine::ecs::kNoEntity ? nullptr : &world.Get<T>(e);
  }
  static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  static bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

  Client::HatConfig hats;
  Client::LevelCanvas canvas;
  Client::CanvasView* canvasView = nullptr;
  Client::SceneData* sceneData = nullptr;
  Client::PedestalView* pedestal = nullptr;
  Client::Config config;
  Client::GameSession session;
  Client::LeaderboardService leaderboard;
  engine::ecs::World world;
  std::unique_ptr<engine::ecs::Systems> systems;
  ProbeSystem* probe = nullptr;
};

}  // namespace matchtest
