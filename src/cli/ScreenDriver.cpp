#include "cli/ScreenDriver.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/ecs/World.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "frame/CanvasView.h"
#include "frame/EcsStartup.h"
#include "match/MatchComponents.h"
#include "runners/RunnerComponents.h"

namespace Client {
namespace {

// Frames the start screen is given to settle before a tap (the first frames build the level).
constexpr int kSettleFrames = 5;
// Frames until the ad SDK has started and loaded its first ads.
constexpr int kAdLoadFrames = 90;
// Frames an ad is shown before its picture is taken (its picture moves, its seconds count).
constexpr int kAdFrames = 150;

EcsStartup* Startup() {
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  engine::GameObject* holder = scene ? scene->FindRoot("SceneData") : nullptr;
  return holder ? holder->GetComponent<EcsStartup>() : nullptr;
}

bool Active(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

template <class T>
bool Any(engine::ecs::World& world, bool (*test)(const T&)) {
  for (const engine::ecs::Entity e : world.Filter<T>().End())
    if (test(world.Get<T>(e))) return true;
  return false;
}

}  // namespace

const std::vector<std::string>& ScreenDriver::Names() {
  static const std::vector<std::string> names = {"start",       "hats",         "settings", "lobby",   "race",
                                                 "stair",       "pause",        "podium",   "win",     "loss",
                                                 "lost-podium", "interstitial", "rewarded", "debugger"};
  return names;
}

bool ScreenDriver::IsKnown(const std::string& name) {
  const auto& n = Names();
  return std::find(n.begin(), n.end(), name) != n.end();
}

ScreenDriver::ScreenDriver(std::string screen) : screen_(std::move(screen)) {}

bool ScreenDriver::NeedsAutoplay() const {
  return screen_ == "race" || screen_ == "stair" || screen_ == "pause" || screen_ == "podium" || screen_ == "win" ||
         screen_ == "loss" || screen_ == "lost-podium" || screen_ == "interstitial";
}

bool ScreenDriver::TapWidget(const std::string& widget) const {
  EcsStartup* startup = Startup();
  if (!startup || !startup->canvasView) return false;
  for (engine::UiButton* b : startup->canvasView->gameObject()->GetComponentsInChildren<engine::UiButton>()) {
    if (b->widgetName() != widget || !b->gameObject()->activeInHierarchy()) continue;
    const auto* rect = b->gameObject()->GetComponent<engine::UiRect>();
    if (!rect) continue;
    engine::Input::FeedTap(rect->screenRect().center());
    return true;
  }
  return false;
}

void ScreenDriver::AfterFrame() {
  ++frame_;
  EcsStartup* startup = Startup();
  engine::ecs::World* world = startup ? startup->world() : nullptr;
  if (!world || !startup->canvasView) return;
  const CanvasView& view = *startup->canvasView;
  race_.Update(Any<GameState>(*world, [](const GameState& s) { return s.state == GameState::State::Run; }));
  gameOver_.Update(Any<GameState>(*world, [](const GameState& s) { return s.state == GameState::State::GameOver; }));
  results_.Update(Active(view.finalStatsScreen));
  lobby_.Update(Active(view.waitOtherPlayersScreen));
  bool onStair = false;
  for (const engine::ecs::Entity e : world->Filter<Character_OnBlockBridge>().Inc<Player>().End()) onStair = e >= 0;
  onStair_.Update(onStair);

  auto tapOnce = [&](const char* widget) {
    if (!tapped_ && frame_ >= kSettleFrames) tapped_ = TapWidget(widget);
  };
  bool done = false;
  if (screen_ == "start") {
    done = frame_ >= 20;
  } else if (screen_ == "hats") {
    tapOnce("start.skins");
    done = tapped_ && frame_ >= kSettleFrames + 25;
  } else if (screen_ == "settings") {
    tapOnce("settings");
    done = tapped_ && frame_ >= kSettleFrames + 15;
  } else if (screen_ == "lobby") {
    tapOnce("start.start");
    done = lobby_.frames >= 90 || race_.frames >= 0;  // halfway through a 3 s lobby
  } else if (screen_ == "race") {
    done = race_.frames >= 300;
  } else if (screen_ == "stair") {
    done = onStair_.frames >= 20;
  } else if (screen_ == "pause") {
    if (race_.frames == 200) engine::Input::FeedKeyPress(engine::Key::Escape);
    escape_.Update(race_.frames >= 201);
    done = escape_.frames >= 10;
  } else if (screen_ == "podium" || screen_ == "lost-podium") {
    done = gameOver_.frames >= 200;  // past the 1.6 s moment and the 1.5 s blend to the podium camera
  } else if (screen_ == "win" || screen_ == "loss") {
    done = results_.frames >= 3;
  } else if (screen_ == "interstitial") {
    // The bot collects the plain reward on the results screen, which shows an interstitial.
    adShown_.Update(engine::AdMediationSdk::Get().IsShowing());
    done = adShown_.frames >= kAdFrames;
  } else if (screen_ == "rewarded") {
    // The hat shop's FREE hat, once the first ad has loaded.
    if (frame_ == kAdLoadFrames) TapWidget("start.skins");
    if (frame_ == kAdLoadFrames + 30) TapWidget("hatPopup.buyAdRv");
    adShown_.Update(engine::AdMediationSdk::Get().IsShowing());
    done = adShown_.frames >= kAdFrames;
  } else if (screen_ == "debugger") {
    // Every sixth tap on the lobby's hidden corner opens the mediation debugger.
    if (frame_ >= kAdLoadFrames && frame_ < kAdLoadFrames + 6 * 4 && frame_ % 4 == 0) TapWidget("start.showAdDebug");
    adShown_.Update(engine::AdMediationSdk::Get().IsDebuggerShowing());
    done = adShown_.frames >= 5;
  }
  if (done) engine::Application::Quit();
}

}  // namespace Client
