/*
 * Shows and hides parts of the level's canvas by switching whole objects active or inactive, and
 * writes the coin text. A widget pointer left null is skipped, so a partly filled canvas can take
 * the same calls.
 */
#include "frame/CanvasView.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/UiLabel.h"

namespace Client {
namespace {

void Hide(engine::GameObject* o) {
  if (o) o->SetActive(false);
}
// Deactivates the object holding the component, so everything else on that object goes with it.
void Hide(engine::Component* c) {
  if (c) c->gameObject()->SetActive(false);
}

}  // namespace

void WaitOtherPlayerScreen::DisableAllStates() {
  Hide(state1);
  Hide(state2);
}

void SettingsPopup::DisableVibroStates() {
  Hide(vibroActive);
  Hide(vibroDisabled);
}

void SettingsPopup::DrawSoundSwitches(bool musicOn, bool soundOn) {
  // The two looks are opposites: with isOn false, `on` is hidden and `off` is shown.
  auto draw = [](engine::GameObject* on, engine::GameObject* off, bool isOn) {
    if (on) on->SetActive(isOn);
    if (off) off->SetActive(!isOn);
  };
  draw(musicActive, musicDisabled, musicOn);
  draw(soundActive, soundDisabled, soundOn);
}

void SettingsPopup::DrawResolutionSwitch(bool on) {
  if (resolutionActive) resolutionActive->SetActive(on);
  if (resolutionDisabled) resolutionDisabled->SetActive(!on);
}

void SettingsPopup::DrawColorBlindSwitch(bool on) {
  if (colorBlindActive) colorBlindActive->SetActive(on);
  if (colorBlindDisabled) colorBlindDisabled->SetActive(!on);
}

void CanvasView::SetCoinValue(int v) {
  const std::string text = std::to_string(v);
  for (engine::UiLabel* label : coinLabels)
    if (label) label->text = text;
}

void CanvasView::DisablePopups() {
  Hide(floodPopup);
  Hide(dragToMovePopup);
}

// Leaves tutorialScreen and the popups as they are; a caller that wants those gone hides them
// separately.
void CanvasView::DisableAllScreens() {
  Hide(startScreen);
  Hide(waitOtherPlayersScreen);
  Hide(gameScreen);
  Hide(failScreen);
  Hide(winScreen);
  Hide(finalStatsScreen);
}

}  // namespace Client
