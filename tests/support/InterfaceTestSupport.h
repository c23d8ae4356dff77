#pragma once
// A small level for the interface tests: the real level canvas (every screen, popup and widget
// name), a main camera, a player's body with one hat model per hat, optional stages, the save
// members as plain objects, and the interface's stretch of the level's update pipeline run by
// the frame loop as the level's start-up runs it. Taps go through the real UI (a tap on a
// widget's centre) or straight to the emitter (several clicks in one frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdComponents.h"
#include "content/CanvasBuilder.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/EcsUiEmitter.h"
#include "engine/ui/EcsUiEvents.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "frame/CanvasView.h"
#include "frame/GameStats.h"
#include "frame/LevelPipeline.h"
#include "frame/SceneData.h"
#include "hats/HatConfig.h"
#include "hats/SkinService.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelState.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageView.h"
#include "runners/StagesService.h"
#include "wallet/MoneyService.h"
#include "wallet/CoinMoverView.h"
#include "wallet/WalletComponents.h"
#include "support/GameServicesSupport.h"

namespace uitest {

using engine::GameObject;
using engine::ecs::Entity;

// 1/16 s: exact in binary, so clocks that add it up compare exactly (0.3 s is passed after 5).
inline constexpr float kFrame = 0.0625f;

// Runs the level's update pipeline from the frame loop, like the level's start-up behaviour.
class PipelineHost : public engine::Cloneable<PipelineHost> {
 public:
  engine::ecs::Systems* systems = nullptr;
  void Update() override {
    if (systems) systems->Run();
  }
};

// What the fixture builds, before the scene is loaded.
struct LevelOptions {
  int hatCount = 5;
  std::vector<float> stageHeights;  // one stage per entry, bottom first, each with a direction effect
  bool coinSettings = true;         // the scene carries the flying-coin settings

  static LevelOptions WithHatCount(int n) {
    LevelOptions o;
    o.hatCount = n;
    return o;
  }
  static LevelOptions WithStageHeights(std::vector<float> heights) {
    LevelOptions o;
    o.stageHeights = std::move(heights);
    return o;
  }
  static LevelOptions WithCoinSettings(bool on) {
    LevelOptions o;
    o.coinSettings = on;
    return o;
  }
};

class InterfaceLevel : public ::testing::Test {
 protected:
  InterfaceLevel() {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
    engine::Screen::width = 1080;  // the canvas's reference size: canvas units are pixels
    engine::Screen::height = 1920;
    engine::Joystick::Main().SetScriptedDirection(glm::vec2(0));
    engine::Random::Seed(11);
  }

  ~InterfaceLevel() override {
    testsupport::ResetProcessState();  // the host goes before the pipeline it runs
    systems.Destroy();
  }

  // ---- building -------------------------------------------------------------------------

  // Loads a scene with everything of `options`, then builds and initialises the pipeline.
  void Build(const LevelOptions& options = {}) {
    hats.hats.clear();
    for (int i = 0; i < options.hatCount; ++i)
      hats.hats.push_back({false, "hat" + std::to_string(i), "hat_sprite_" + std::to_string(i), "cap #ffffff"});
    skins = Client::SkinService::New();
    skins->Init(hats);
    engine::SceneManager::Get().Register("Interface", [this, options](engine::Scene&) { BuildScene(options); });
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("Interface")) << "the test scene should load";
    BuildPipeline();
  }

  // The interface's rows of the level's update pipeline: the screens, hats and wallet, the
  // level-group popup, and the strips of the ad results; the click events are stripped at
  // the very end (registered by the emitter).
  static Client::PipelineRowFilter InterfaceRows() {
    using Area = Client::PipelineArea;
    return Client::RowsOf({Area::Screens, Area::Hats, Area::Wallet}) | Client::RowsNamed({"UI_LevelGroupPopupSystem"}) |
           Client::StripsOf({Area::Ads});
  }
  void BuildPipeline() {
    Client::PipelineSubset(InterfaceRows()).AddTo(systems);

    systems.Inject(&groups);
    systems.Inject(&money);
    systems.Inject(skins.get());
    systems.Inject(&stats);
    systems.Inject(&levelState);
    engine::InjectUi(systems, canvas.emitter);
    systems.Inject(&stages);
    systems.Inject(canvas.canvasView);
    systems.Inject(sceneData);
    systems.ResolveInjections();
    systems.Init();
    host->systems = &systems;
  }

  // ---- running --------------------------------------------------------------------------

  static void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine::Loop::RunFrame(dt);
  }

  // The button of this widget name: the last one shown (later elements draw on top and take
  // the taps), else the first one.
  engine::UiButton* Button(const std::string& widget) const {
    engine::UiButton* any = nullptr;
    engine::UiButton* shown = nullptr;
    for (auto* b : canvas.root->GetComponentsInChildren<engine::UiButton>(true)) {
      if (b->widgetName() != widget) continue;
      if (b->gameObject()->activeInHierarchy()) shown = b;
      if (!any) any = b;
    }
    return shown ? shown : any;
  }

  // One frame with a real tap on the centre of the widget's button.
  void TapFrame(const std::string& widget) {
    engine::UiButton* b = Button(widget);
    EXPECT_NE(b, nullptr) << "the canvas should have a \"" << widget << "\" button";
    if (b) engine::Input::FeedTap(b->gameObject()->GetComponent<engine::UiRect>()->screenRect().center());
    Frames(1);
  }
  // One frame with a real tap on hat cell `id` of the shop.
  void TapCellFrame(int id) {
    engine::Transform* cell = canvas.hatCells->GetChild(id);
    engine::Input::FeedTap(cell->gameObject()->GetComponent<engine::UiRect>()->screenRect().center());
    Frames(1);
  }
  // Click events as the emitter makes them, seen by the next frame (several may share one).
  void Click(const std::string& widget) { canvas.emitter->EmitClick(widget, nullptr, glm::vec2(0), 0); }
  void CellClick(const std::string& widget, int id) { canvas.emitter->EmitCellClick(widget, id); }
  // A rewarded-ad result for the next frame.
  void RewardedResult(const std::string& sender, bool complete) {
    auto& r = world.Add<Client::AdRewardedResult>(world.NewEntity());
    r.senderName = sender;
    r.isComplete = complete;
  }

  template <class T>
  int Count() {
    return world.Filter<T>().End().Count();
  }

  // ---- the pieces the tests look at -----------------------------------------------------

  Client::CanvasView& view() const { return *canvas.canvasView; }
  GameObject* HatPopupObject() const { return canvas.hatPopup; }
  GameObject* HatModel(int id) const { return player->hatsParent->GetChild(id)->gameObject(); }

 private:
  void BuildScene(const LevelOptions& options) {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition(glm::vec3(28, 8, -6));
    camera->transform()->LookAt(glm::vec3(28, 0, 4));
    camera->AddComponent<engine::Camera>();

    canvas = Client::BuildLevelCanvas(&hats);

    GameObject* body = GameObject::Create("Player");
    player = body->AddComponent<Client::CharacterView>();
    player->hatsParent = GameObject::Create("Hats", body->transform())->transform();
    for (int i = 0; i < options.hatCount; ++i)
      GameObject::Create("hat" + std::to_string(i), player->hatsParent)->SetActive(false);

    GameObject* stagesRoot = GameObject::Create("Stages");
    for (size_t i = 0; i < options.stageHeights.size(); ++i) {
      GameObject* stage = GameObject::Create("Stage" + std::to_string(i), stagesRoot->transform());
      auto* s = stage->AddComponent<Client::StageView>();
      s->height = options.stageHeights[i];
      s->playerDirectionFx = GameObject::Create("DirectionFx", stage->transform())->AddComponent<engine::ParticleSystem>();
      stages.list.push_back(s);
    }

    GameObject* holder = GameObject::Create("SceneData");
    sceneData = holder->AddComponent<Client::SceneData>();
    sceneData->joystick = &engine::Joystick::Main();
    sceneData->playerView = player;
    sceneData->stagesParent = stagesRoot->transform();
    sceneData->coinMoverView = options.coinSettings ? canvas.coinMoverView : nullptr;
    sceneData->hatConfig = &hats;
    sceneData->levelGroupConfig = &groups;
    host = holder->AddComponent<PipelineHost>();
  }

 public:
  Client::HatConfig hats;
  Client::LevelGroupConfig groups;
  Client::MoneyService money;
  std::unique_ptr<Client::SkinService> skins;
  Client::GameStats stats;
  Client::Systems::LevelState levelState;
  Client::StagesService stages;

  Client::LevelCanvas canvas;
  Client::SceneData* sceneData = nullptr;
  Client::CharacterView* player = nullptr;
  PipelineHost* host = nullptr;

  engine::ecs::World world;
  engine::ecs::Systems systems{world};
};

}  // namespace uitest
