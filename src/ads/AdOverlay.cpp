/*
 * Draws the ad SDK's state over the game, either as an ad card with a small animated picture or as
 * the mediation debugger's panel. The widgets are built once in Awake and start hidden; each
 * LateUpdate then asks the SDK what is showing, switches the parts on or off and refreshes their
 * texts. The buttons only call the SDK, so their effect appears when a later LateUpdate reads the
 * new state. While something is up, the joystick, the time scale and the developer shortcuts are
 * held, and they are given back when it goes.
 */
#include "ads/AdOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/input/Joystick.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBackAction.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "frame/DevShortcuts.h"

namespace Client {
namespace {

using glm::vec2;
using glm::vec4;

const vec4 kBackdrop{0.03f, 0.04f, 0.08f, 0.94f};
const vec4 kCard{0.97f, 0.97f, 1.0f, 1};
const vec4 kInk{0.16f, 0.18f, 0.24f, 1};
const vec4 kMutedInk{0.42f, 0.45f, 0.52f, 1};
const vec4 kSky{0.55f, 0.80f, 1.0f, 1};
const vec4 kSun{1.0f, 0.86f, 0.30f, 1};
const vec4 kWater{0.12f, 0.42f, 0.86f, 0.85f};
const vec4 kCrown{1.0f, 0.78f, 0.12f, 1};
const vec4 kBlockA{1.0f, 0.55f, 0.20f, 1};
const vec4 kBlockB{0.20f, 0.75f, 0.65f, 1};
const vec4 kButton{0.22f, 0.25f, 0.32f, 1};
const vec4 kPanel{0.10f, 0.12f, 0.18f, 1};
const vec4 kText{1, 1, 1, 1};

constexpr vec2 kCardSize{860, 1040};
constexpr vec2 kPictureSize{760, 560};
constexpr vec2 kBlockSize{120, 64};
constexpr int kBlockCount = 6;
constexpr float kBlocksPerSecond = 2;
constexpr float kDebuggerLinesTop = 170;   // canvas units below the debugger panel's top
constexpr float kDebuggerLineHeight = 46;  // of its 34-unit text

engine::AdMediationSdk& Sdk() { return engine::AdMediationSdk::Get(); }

// The overlay that woke last; null before the first Awake and after that overlay is destroyed.
AdOverlay* instance = nullptr;

engine::GameObject* Panel(const std::string& name, engine::Transform* parent, vec2 anchor, vec2 size, vec2 position,
                          vec4 color, float radius = 0) {
  engine::GameObject* go = engine::CreateUiElement(name, parent, anchor, size, position);
  engine::AddUiImage(go, color, radius);
  return go;
}

}  // namespace

// The holder survives scene loads, so one overlay serves level after level. Awake does the
// building.
AdOverlay* AdOverlay::Create() {
  engine::GameObject* holder = engine::GameObject::Create("AdOverlay");
  engine::GameObject::DontDestroyOnLoad(holder);
  return holder->AddComponent<AdOverlay>();
}

AdOverlay* AdOverlay::Instance() { return instance; }

void AdOverlay::Awake() {
  instance = this;
  Build();
}

void AdOverlay::OnDestroy() {
  // Gives the game back first: an overlay destroyed during an ad would otherwise leave the time
  // scale at 0 and the joystick off.
  SetBlocking(false);
  // An older overlay must not clear the pointer to a newer one.
  if (instance == this) instance = nullptr;
}

void AdOverlay::Build() {
  // The canvas is a child so that hiding it leaves this behaviour running.
  _canvasObject = engine::GameObject::Create("AdOverlay.canvas", gameObject()->transform());
  auto* canvas = _canvasObject->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {1080, 1920};
  canvas->sortOrder = kSortOrder;
  // The backdrop takes every tap that misses the card, so nothing below gets one.
  engine::AddUiImage(engine::CreateUiElement("adOverlay.backdrop", _canvasObject->transform()), kBackdrop);
  BuildAdCard(_canvasObject);
  BuildDebugger(_canvasObject);
  _adCard->SetActive(false);
  _debuggerPanel->SetActive(false);
  _canvasObject->SetActive(false);
}

void AdOverlay::BuildAdCard(engine::GameObject* root) {
  _adCard = Panel("adOverlay.card", root->transform(), {0.5f, 0.5f}, kCardSize, {0, 0}, kCard, 36);
  engine::Transform* card = _adCard->transform();
  engine::CreateUiLabel("adOverlay.title", card, {0.5f, 0}, {600, 80}, {0, 70}, "Advertisement", 44, kInk);
  BuildPicture(_adCard);
  engine::CreateUiLabel("adOverlay.tagline", card, {0.5f, 1}, {760, 70}, {0, -260},
                        "Stack the blocks, beat the water!", 40, kInk);
  _secondsLabel = engine::CreateUiLabel("adOverlay.seconds", card, {0.5f, 1}, {760, 60}, {0, -190}, "", 36, kMutedInk);

  _skipButton = engine::CreateUiButton(kSkipWidget, card, {0.5f, 1}, {360, 110}, {0, -90}, kButton, "Skip", 44);
  // Capturing this is sound because the button sits below the overlay's own object and goes with
  // it.
  _skipButton->onClick.push_back([this] { CloseOrSkip(); });
  _closeButton = engine::CreateUiButton(kCloseWidget, card, {0.5f, 1}, {360, 110}, {0, -90}, kButton, "Close", 44);
  _closeButton->onClick.push_back([this] { CloseOrSkip(); });
  // Back (Escape, a gamepad's B) skips or closes the ad when its button would, and never
  // reaches a popup below: the card's own back button is always there to take it.
  engine::GameObject* back = engine::CreateUiElement("adOverlay.back", card, {0.5f, 0.5f}, {0, 0});
  back->AddComponent<engine::UiButton>()->onClick.push_back([this] { CloseOrSkip(); });
  _adCard->AddComponent<engine::UiBackAction>()->button = back;
  _skipCountdown = engine::CreateUiLabel("adOverlay.skipCountdown", card, {0.5f, 1}, {360, 110}, {0, -90}, "", 40,
                                         kMutedInk);
}

// A small scene drawn from rectangles: a sky with a travelling sun, a tower that gains a
// block every half second, water that swells and falls, and a crown bobbing on the tower.
void AdOverlay::BuildPicture(engine::GameObject* card) {
  engine::GameObject* picture = Panel(kPictureWidget, card->transform(), {0.5f, 0}, kPictureSize, {0, 420}, kSky, 24);
  // A tap on the picture is a tap on the ad (the SDK reports a click).
  picture->AddComponent<engine::UiButton>()->onClick.push_back([] { Sdk().ClickShownAd(); });
  engine::Transform* t = picture->transform();
  _sun = Panel("adOverlay.sun", t, {0, 0}, {110, 110}, {100, 100}, kSun, 55)->GetComponent<engine::UiRect>();
  for (int i = 0; i < kBlockCount; ++i) {
    // Offsets are from the picture's bottom edge, with up negative. The tower's foot is 60 units
    // above that edge: block 0 is centred at -92 and block 1 at -156. Blocks are drawn 6 units
    // smaller than their 64-unit step, which leaves a gap between them.
    const vec2 position{0, -60 - kBlockSize.y * (static_cast<float>(i) + 0.5f)};
    _blocks.push_back(Panel(fmt::format("adOverlay.block{}", i), t, {0.5f, 1}, kBlockSize - vec2(6), position,
                            i % 2 == 0 ? kBlockA : kBlockB, 10));
  }
  _crown = Panel("adOverlay.crown", t, {0.5f, 1}, {80, 46}, {0, -120}, kCrown, 12)->GetComponent<engine::UiRect>();
  _water = Panel("adOverlay.water", t, {0.5f, 1}, {kPictureSize.x, 120}, {0, -60}, kWater, 24)
               ->GetComponent<engine::UiRect>();
  for (auto* graphic : picture->GetComponentsInChildren<engine::UiImage>())
    if (graphic->gameObject() != picture) graphic->raycastTarget = false;  // taps reach the picture
}

void AdOverlay::BuildDebugger(engine::GameObject* root) {
  _debuggerPanel = Panel("adOverlay.debugger", root->transform(), {0.5f, 0.5f}, {940, 1100}, {0, 0}, kPanel, 28);
  engine::Transform* panel = _debuggerPanel->transform();
  engine::CreateUiLabel("adOverlay.debuggerTitle", panel, {0.5f, 0}, {860, 90}, {0, 70}, "Mediation debugger", 52,
                        kText);
  _debuggerLines = engine::CreateUiLabel("adOverlay.debuggerLines", panel, {0.5f, 0}, {860, 760}, {0, 520}, "", 34,
                                         kText);
  _debuggerLines->align = engine::TextAlign::Left;
  _debuggerLines->bold = false;
  auto* close = engine::CreateUiButton(kDebuggerCloseWidget, panel, {0.5f, 1}, {360, 110}, {0, -90}, kButton, "Close", 44);
  close->onClick.push_back([] { Sdk().CloseMediationDebugger(); });
  _debuggerPanel->AddComponent<engine::UiBackAction>()->button = close->gameObject();
}

// Keeps no copy of what is showing, so the overlay follows the SDK however an ad or the debugger
// was opened or closed.
void AdOverlay::LateUpdate() {
  engine::AdMediationSdk& sdk = Sdk();
  const bool ad = sdk.IsShowing();
  const bool debugger = !ad && sdk.IsDebuggerShowing();  // an ad covers the debugger

  _adCard->SetActive(ad);
  _debuggerPanel->SetActive(debugger);
  _canvasObject->SetActive(ad || debugger);
  if (ad) ShowAd(sdk);
  if (debugger) ShowDebugger(sdk);
  // Called each frame, but it acts only when the value changes.
  SetBlocking(ad || debugger);
}

void AdOverlay::ShowAd(engine::AdMediationSdk& sdk) {
  const bool rewarded = sdk.ShowingKind() == engine::AdKind::Rewarded;
  _secondsLabel->SetText(SecondsText(rewarded, sdk.RemainingTime()));
  const bool closable = sdk.CanCloseShownAd();
  // The two buttons and the countdown share one place on the card, and exactly one is active:
  // Close for a rewarded ad, Skip for an interstitial that may be closed, the countdown for one
  // that may not yet.
  _closeButton->gameObject()->SetActive(rewarded);
  _skipButton->gameObject()->SetActive(!rewarded && closable);
  _skipCountdown->gameObject()->SetActive(!rewarded && !closable);
  if (!rewarded && !closable) _skipCountdown->SetText(SkipCountdownText(sdk.TimeUntilClosable()));
  // Runs on the SDK's elapsed time, since the game's own time scale is 0 while the overlay blocks.
  AnimatePicture(sdk.ElapsedTime());
}

void AdOverlay::ShowDebugger(engine::AdMediationSdk& sdk) {
  std::string text;
  const std::vector<std::string> lines = sdk.DebuggerLines();
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  _debuggerLines->SetText(std::move(text));
  // Labels centre their text: the box grows with the lines so they start under the title.
  auto* rect = _debuggerLines->gameObject()->GetComponent<engine::UiRect>();
  // Ten lines make a box 460 units high, centred at 170 + 230 = 400, so its top stays at 170
  // whatever the number of lines.
  rect->sizeDelta.y = static_cast<float>(lines.size()) * kDebuggerLineHeight;
  rect->anchoredPosition.y = kDebuggerLinesTop + rect->sizeDelta.y * 0.5f;
}

void AdOverlay::AnimatePicture(float t) {
  // Goes from 1 to 6 and starts over every 3 seconds: at t = 1.2, 2.4 is cut to 2 and three blocks
  // show; at t = 3, 6 % 6 is 0 and one shows.
  const int shown = 1 + static_cast<int>(t * kBlocksPerSecond) % kBlockCount;
  for (int i = 0; i < kBlockCount; ++i) _blocks[static_cast<size_t>(i)]->SetActive(i < shown);
  // The sun's centre goes from x = 110 to 650 in 12 seconds and then jumps back. Being 110 wide,
  // it stays 55 units clear of both sides of the picture.
  const float sunTravel = kPictureSize.x - 220;
  _sun->anchoredPosition = {110 + sunTravel * std::fmod(t / 12.0f, 1.0f), 100 + 20 * std::sin(t * 0.5f)};
  // Follows the top of the tower: with three blocks the top is at -252, and the crown swings 8
  // units either way around -282.
  _crown->anchoredPosition = {0, -60 - kBlockSize.y * static_cast<float>(shown) - 30 + 8 * std::sin(t * 5.0f)};
  _water->sizeDelta.y = 110 + 40 * std::sin(t * 1.6f);
  // The height varies between 70 and 150. Moving the centre by half of it pins the lower edge 12
  // units below the picture's bottom, so only the surface rises and falls.
  _water->anchoredPosition.y = -_water->sizeDelta.y * 0.5f + 12;
}

std::string AdOverlay::SecondsText(bool rewarded, float remaining) {
  // Rounds up, so 4.2 seconds read as 5 and 0 appears only when the time is practically over.
  // Taking off 0.0001 first keeps a tiny float excess, such as 5.00005, from reading as 6.
  // Negative times count as 0.
  const int seconds = static_cast<int>(std::ceil(std::max(0.0f, remaining) - 1e-4f));
  return rewarded ? fmt::format("Reward in {} s", seconds) : fmt::format("Ad ends in {} s", seconds);
}

std::string AdOverlay::SkipCountdownText(float untilSkip) {
  return fmt::format("Skip in {}", static_cast<int>(std::ceil(std::max(0.0f, untilSkip) - 1e-4f)));
}

// Changes nothing in the overlay itself; the card disappears once the SDK no longer reports an ad
// as showing.
void AdOverlay::CloseOrSkip() { Sdk().CloseShownAd(); }

// Pauses the game under the overlay and gives it back when the overlay goes.
void AdOverlay::SetBlocking(bool blocking) {
  // This check protects the saved values: a second blocking call would store the disabled joystick
  // and the time scale of 0 as the state to return to, and the game would stay frozen after the
  // ad.
  if (blocking == _blocking) return;
  _blocking = blocking;
  engine::Joystick& joystick = engine::Joystick::Main();
  if (blocking) {
    // Saved before it is switched off, so a joystick that was already disabled stays disabled
    // afterwards.
    _joystickWasEnabled = joystick.enabled;
    // Lets go of a stick held when the overlay opened, so the old push does not carry on after it.
    joystick.Release();
    joystick.enabled = false;
    _timeScaleBefore = engine::Time::timeScale;
    engine::Time::timeScale = 0;
  } else {
    joystick.enabled = _joystickWasEnabled;
    engine::Time::timeScale = _timeScaleBefore;  // a game paused before stays paused
  }
  DevShortcuts::suspended = blocking;
}

}  // namespace Client
