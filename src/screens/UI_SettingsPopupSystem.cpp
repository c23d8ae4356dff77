/*
 * Turns clicks on named widgets into changes of the player's settings and shows the result on the
 * popup. Run sends each popup entity to RunClosed or RunOpen by its isShow flag, and both read the
 * same click events. A flip is written to its owner first (GameStats, SoundService or
 * DisplayOptions), and the switches are then drawn from what that owner holds, so the picture
 * follows the stored value and not the click. The showInit flag links the two states: opening
 * clears it, and the next RunOpen takes that as the order to draw all the switches.
 */
#include "screens/UI_SettingsPopupSystem.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/EcsUiEvents.h"
#include "frame/CanvasView.h"
#include "frame/Config.h"
#include "frame/DisplaySettings.h"
#include "frame/GameStats.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/RunnerPalette.h"
#include "sound/SoundComponents.h"
#include "sound/SoundService.h"

namespace Client::Systems {
namespace {

// Clicks are matched by the whole name, so "settings.vibro" does not count as the "settings"
// toggle.
constexpr const char* kToggle = "settings";
constexpr const char* kVibro = "settings.vibro";
constexpr const char* kMusic = "settings.music";
constexpr const char* kSound = "settings.sound";
constexpr const char* kColorBlind = "settings.colorblind";
constexpr const char* kResolution = "settings.resolution";

}  // namespace

// Each pointer is tested before use, so a service that is absent only leaves its own switch
// without effect. The runner filter takes in the player as well as the opponents.
void UI_SettingsPopupSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _gameStats = in.Get<GameStats>();
  _sound = in.Get<SoundService>();
  _display = in.Get<DisplayOptions>();
  _config = in.Get<Config>();
  _runnerFilter = &world->Filter<Character>().End();
  _popupFilter = &world->Filter<UISettingsPopup>().End();
  _clickFilter = &world->Filter<engine::EcsUiClickEvent>().End();
}

// Haptics gets the stored setting here because the only other place that passes it on is
// DrawVibroSwitch, which does not run until the popup has been opened.
void UI_SettingsPopupSystem::Init() {
  if (_gameStats) engine::Haptics::SetEnabled(_gameStats->isVibroActive);
}

void UI_SettingsPopupSystem::Run() {
  for (const engine::ecs::Entity e : *_popupFilter) {
    auto& popup = world->Get<UISettingsPopup>(e);
    // The popup opened in this frame draws its switch in the next one.
    if (!popup.isShow) {
      RunClosed(popup);
    } else {
      RunOpen(popup);
    }
  }
}

// Only the toggle is heard while the popup is closed; clicks on the other switches are passed
// over.
void UI_SettingsPopupSystem::RunClosed(UISettingsPopup& popup) {
  for (const engine::ecs::Entity e : *_clickFilter) {
    if (world->Get<engine::EcsUiClickEvent>(e).widgetName != kToggle) continue;
    if (_canvasView && _canvasView->settingsPopup) _canvasView->settingsPopup->gameObject()->SetActive(true);
    // Clearing this makes the next RunOpen redraw even when no switch is clicked, so values
    // changed while the popup was closed show up.
    popup.showInit = false;
    popup.isShow = true;
    EcsSoundExtension::PlaySound(*world, SoundId::PopupOpen);
  }
}

// Handles the clicks of an open popup, then redraws once however many switches were flipped. A
// toggle click does not end the loop, so a flip in the same frame still takes effect.
void UI_SettingsPopupSystem::RunOpen(UISettingsPopup& popup) {
  bool redraw = !popup.showInit;
  popup.showInit = true;
  for (const engine::ecs::Entity e : *_clickFilter) {
    const std::string& name = world->Get<engine::EcsUiClickEvent>(e).widgetName;
    if (name == kToggle) {
      if (_canvasView && _canvasView->settingsPopup) _canvasView->settingsPopup->gameObject()->SetActive(false);
      popup.isShow = false;
      EcsSoundExtension::PlaySound(*world, SoundId::PopupClose);
    } else if (name == kVibro && _gameStats) {
      _gameStats->isVibroActive = !_gameStats->isVibroActive;
      redraw = true;
    } else if (name == kMusic && _sound) {
      _sound->SetMusicOn(!_sound->settings().musicOn);
      redraw = true;
    } else if (name == kSound && _sound) {
      _sound->SetSoundOn(!_sound->settings().soundOn);
      redraw = true;
    } else if (name == kColorBlind && _display) {
      _display->SetColorBlindPalette(!_display->settings().colorBlindPalette);
      // The palette setting is flipped first because RecolourRunners hands no flag on to
      // RunnerPalette.
      RecolourRunners();
      redraw = true;
    } else if (name == kResolution && _display) {
      _display->SetAutoResolution(!_display->settings().autoResolution);
      redraw = true;
    }
  }
  // A vibration flip depends on this redraw for more than its picture: DrawVibroSwitch is also
  // what passes the new value to Haptics.
  if (redraw) {
    DrawVibroSwitch();
    DrawSoundSwitches();
    DrawColorBlindSwitch();
    DrawResolutionSwitch();
  }
}

void UI_SettingsPopupSystem::DrawResolutionSwitch() {
  SettingsPopup* settings = _canvasView ? _canvasView->settingsPopup : nullptr;
  if (settings && _display) settings->DrawResolutionSwitch(_display->settings().autoResolution);
}

void UI_SettingsPopupSystem::DrawColorBlindSwitch() {
  SettingsPopup* settings = _canvasView ? _canvasView->settingsPopup : nullptr;
  if (settings && _display) settings->DrawColorBlindSwitch(_display->settings().colorBlindPalette);
}

// The player keeps the level's colour or takes the palette's; opponent k (the k-th body under
// the opponents' parent) the Config's or the palette's, as when it was spawned.
void UI_SettingsPopupSystem::RecolourRunners() {
  // A lasting empty list for the reference below to bind to when there is no Config, which also
  // spares a copy of the materials.
  static const std::vector<MaterialAsset> kNone;
  const std::vector<MaterialAsset>& colours = _config ? _config->enemies.materials : kNone;
  for (const engine::ecs::Entity e : *_runnerFilter) {
    Character& character = world->Get<Character>(e);
    CharacterView* view = character.view;
    if (!view) continue;
    // An opponent's look hangs on its place among its siblings, so reordering the bodies under
    // their parent would change their colours at the next flip.
    const MaterialAsset look = world->Has<Player>(e)
                                   ? RunnerPalette::PlayerLook(view->colorBlockMaterial)
                                   : RunnerPalette::OpponentLook(colours, view->transform()->GetSiblingIndex());
    RunnerPalette::ApplyLook(character, look);
  }
}

void UI_SettingsPopupSystem::DrawSoundSwitches() {
  SettingsPopup* settings = _canvasView ? _canvasView->settingsPopup : nullptr;
  if (settings && _sound) settings->DrawSoundSwitches(_sound->settings().musicOn, _sound->settings().soundOn);
}

// Hides both pictures before showing the one that matches, so the two are not left on together.
// Haptics is set even when there is no popup to draw on.
void UI_SettingsPopupSystem::DrawVibroSwitch() {
  if (!_gameStats) return;
  const bool on = _gameStats->isVibroActive;
  if (SettingsPopup* settings = _canvasView ? _canvasView->settingsPopup : nullptr) {
    settings->DisableVibroStates();
    if (on && settings->vibroActive) settings->vibroActive->SetActive(true);
    if (!on && settings->vibroDisabled) settings->vibroDisabled->SetActive(true);
  }
  engine::Haptics::SetEnabled(on);
}

}  // namespace Client::Systems
