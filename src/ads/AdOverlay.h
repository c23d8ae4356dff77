#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class AdMediationSdk;
class GameObject;
class UiButton;
class UiLabel;
class UiRect;
}  // namespace engine

namespace Client {

// What the player sees of the ad SDK stand-in: while an ad is on screen, a full-window card
// ("Advertisement", a small animated picture, the seconds left) over every other canvas,
// with a skip button for an interstitial once it may be skipped and a close button for a
// rewarded ad at any time; while the mediation debugger is open, a panel listing the SDK's
// state with a close button. Either one blocks the game below: its backdrop takes every
// tap, the joystick and the development keys are off, and the game clock stands still
// (Time::timeScale 0) until it is gone. Back (Escape) does what the skip or close button
// does and never reaches a popup below.
//
// A behaviour on a persistent object; it follows the SDK's state once per frame, after the
// level's pipeline has run (so an ad asked for in a frame is drawn in that frame).
class AdOverlay : public engine::Cloneable<AdOverlay> {
 public:
  static constexpr int kSortOrder = 10000;  // above every canvas of the game
  static constexpr const char* kSkipWidget = "adOverlay.skip";
  static constexpr const char* kCloseWidget = "adOverlay.close";
  static constexpr const char* kPictureWidget = "adOverlay.picture";
  static constexpr const char* kDebuggerCloseWidget = "adOverlay.debuggerClose";

  // A persistent object "AdOverlay" with the overlay and its canvas.
  static AdOverlay* Create();

  // The overlay of the process, or null.
  static AdOverlay* Instance();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // True while an ad or the debugger covers the game.
  bool IsBlocking() const { return _blocking; }

  // The parts, for tests and the autoplay bot.
  engine::GameObject* canvasObject() const { return _canvasObject; }
  engine::GameObject* adCard() const { return _adCard; }
  engine::GameObject* debuggerPanel() const { return _debuggerPanel; }
  engine::UiButton* skipButton() const { return _skipButton; }
  engine::UiButton* closeButton() const { return _closeButton; }
  engine::UiLabel* secondsLabel() const { return _secondsLabel; }
  engine::UiLabel* skipCountdownLabel() const { return _skipCountdown; }
  engine::UiLabel* debuggerLinesLabel() const { return _debuggerLines; }

  // "Skip in 3", "Reward in 12 s", ...: the texts the card shows for an ad of `rewarded`
  // kind with `remaining` seconds left and `untilSkip` seconds before it may be skipped.
  static std::string SecondsText(bool rewarded, float remaining);
  static std::string SkipCountdownText(float untilSkip);

 private:
  void Build();
  void BuildAdCard(engine::GameObject* root);
  void BuildPicture(engine::GameObject* card);
  void BuildDebugger(engine::GameObject* root);
  void ShowAd(engine::AdMediationSdk& sdk);
  void ShowDebugger(engine::AdMediationSdk& sdk);
  void AnimatePicture(float t);
  void SetBlocking(bool blocking);
  void CloseOrSkip();

  engine::GameObject* _canvasObject = nullptr;
  engine::GameObject* _adCard = nullptr;
  engine::GameObject* _debuggerPanel = nullptr;
  engine::UiButton* _skipButton = nullptr;
  engine::UiButton* _closeButton = nullptr;
  engine::UiLabel* _secondsLabel = nullptr;
  engine::UiLabel* _skipCountdown = nullptr;
  engine::UiLabel* _debuggerLines = nullptr;
  engine::UiRect* _sun = nullptr;
  engine::UiRect* _water = nullptr;
  engine::UiRect* _crown = nullptr;
  std::vector<engine::GameObject*> _blocks;
  bool _blocking = false;
  bool _joystickWasEnabled = true;
  float _timeScaleBefore = 1;
};

}  // namespace Client
