#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
class UiLabel;
class UiButton;
}  // namespace engine

namespace Client {

class HatPopup;
class LevelGroupPopup;

// The start screen: its hat button opens the shop.
class LobbyScreen : public engine::Component {
 public:
  engine::UiButton* skinButton = nullptr;
};

// The screen shown during the race, with its heads-up display (UI_RaceHudSystem fills it).
class GameScreen : public engine::Component {
 public:
  engine::UiLabel* levelLabel = nullptr;        // the level's number and its group's name
  engine::GameObject* pauseButton = nullptr;    // "game.pause"
  engine::GameObject* stackBadge = nullptr;     // beside the player's runner
  engine::UiLabel* stackLabel = nullptr;        // the player's block count
  engine::GameObject* needBadge = nullptr;      // at the stair or ledge ahead
  engine::UiLabel* needLabel = nullptr;         // the blocks it still needs
  engine::UiLabel* momentLabel = nullptr;       // what decided the race (the crown, the water)
};

// The simulated lobby screen with two alternative contents.
class WaitOtherPlayerScreen : public engine::Component {
 public:
  engine::GameObject* state1 = nullptr;
  engine::GameObject* state2 = nullptr;
  // Hides both contents, state1 first.
  void DisableAllStates();
};

// The counter of players that have joined the lobby.
class PopupPlayerCounter : public engine::Component {
 public:
  engine::UiLabel* label = nullptr;
};

// The settings popup with the on and off looks of its switches: vibration, music, sound,
// the colour-blind palette and the automatic resolution scale.
class SettingsPopup : public engine::Component {
 public:
  engine::GameObject* vibroActive = nullptr;
  engine::GameObject* vibroDisabled = nullptr;
  engine::GameObject* musicActive = nullptr;
  engine::GameObject* musicDisabled = nullptr;
  engine::GameObject* soundActive = nullptr;
  engine::GameObject* soundDisabled = nullptr;
  engine::GameObject* colorBlindActive = nullptr;
  engine::GameObject* colorBlindDisabled = nullptr;
  engine::GameObject* resolutionActive = nullptr;  // "RESOLUTION: AUTO"
  engine::GameObject* resolutionDisabled = nullptr;  // "RESOLUTION: FULL"
  // Hides both looks, vibroActive first.
  void DisableVibroStates();
  // Shows the music and sound switches' looks for these settings.
  void DrawSoundSwitches(bool musicOn, bool soundOn);
  // Shows the colour-blind palette switch's look.
  void DrawColorBlindSwitch(bool on);
  // Shows the automatic resolution switch's look.
  void DrawResolutionSwitch(bool on);
};

namespace View {
// The results screen's widgets.
class FinalStatsScreen : public engine::Component {
 public:
  engine::GameObject* winState = nullptr;
  engine::GameObject* failState = nullptr;
  engine::UiLabel* placeLabel = nullptr;
  engine::UiLabel* rewardLabel = nullptr;
  engine::UiLabel* rvButtonMultiplierLabel = nullptr;
  engine::UiLabel* rvButtonLabel = nullptr;
  engine::UiLabel* coinButtonLabel = nullptr;
  engine::UiButton* rvButton = nullptr;    // widget "final.rv"
  engine::UiButton* coinButton = nullptr;  // widget "final.coin"
  engine::Transform* coinImage = nullptr;  // where the reward coins start flying
};
}  // namespace View

// The level's UI canvas: every screen and popup, with three small operations.
class CanvasView : public engine::Component {
 public:
  LobbyScreen* startScreen = nullptr;
  WaitOtherPlayerScreen* waitOtherPlayersScreen = nullptr;
  GameScreen* gameScreen = nullptr;
  engine::GameObject* failScreen = nullptr;
  engine::GameObject* winScreen = nullptr;
  View::FinalStatsScreen* finalStatsScreen = nullptr;
  engine::GameObject* tutorialScreen = nullptr;  // while active, the start button is ignored
  SettingsPopup* settingsPopup = nullptr;
  PopupPlayerCounter* playerCounterPopup = nullptr;
  engine::GameObject* floodPopup = nullptr;
  engine::GameObject* dragToMovePopup = nullptr;
  HatPopup* hatPopup = nullptr;
  LevelGroupPopup* levelGroupPopup = nullptr;
  engine::UiLabel* goLabel = nullptr;
  engine::GameObject* pausePopup = nullptr;  // the race's pause menu (UI_PauseMenuSystem)
  std::vector<engine::UiLabel*> coinLabels;  // every label showing the coin balance

  // Shows `v` in decimal (a minus sign when negative, no grouping) on every coin label.
  void SetCoinValue(int v);
  // Hides the flood popup, then the drag-to-move hint; no other popup.
  void DisablePopups();
  // Hides the start, lobby, race, fail, win and results screens, in that order.
  void DisableAllScreens();
};

}  // namespace Client
