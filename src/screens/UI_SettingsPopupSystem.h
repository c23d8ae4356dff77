#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
struct Config;
class DisplayOptions;
struct GameStats;
class SoundService;
struct UISettingsPopup;
namespace Systems {

// The start screen's settings popup: "settings" opens and closes it, "settings.vibro" flips
// the vibration setting while it is open, "settings.music" and "settings.sound" the sound
// settings (saved at once in their own file), "settings.colorblind" the runners'
// colour-blind palette (saved at once too; every runner on the level is recoloured at
// once) and "settings.resolution" the automatic resolution scale of the 3D scene (saved and
// applied to the window at once). The haptics switch follows the setting from the level's start and at once on every
// flip.
class UI_SettingsPopupSystem : public engine::ecs::System, public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;

 private:
  void RunClosed(UISettingsPopup& popup);
  void RunOpen(UISettingsPopup& popup);
  void DrawVibroSwitch();
  void DrawSoundSwitches();
  void DrawColorBlindSwitch();
  void DrawResolutionSwitch();
  void RecolourRunners();

  engine::ecs::Filter* _popupFilter = nullptr;
  engine::ecs::Filter* _clickFilter = nullptr;
  CanvasView* _canvasView = nullptr;
  GameStats* _gameStats = nullptr;
  SoundService* _sound = nullptr;
  DisplayOptions* _display = nullptr;
  const Config* _config = nullptr;
  engine::ecs::Filter* _runnerFilter = nullptr;
};

}  // namespace Systems
}  // namespace Client
