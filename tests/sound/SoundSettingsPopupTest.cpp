/*
 * Taps the settings popup's switches and follows each tap to its ends: the drawn switch, the
 * settings file, the volume of the engine's bus and the sound requests. The fixture starts from an
 * absent settings file, injects a SoundService on that path and builds the interface level around
 * it. The buses belong to the whole process, so they are set back when a test ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/audio/Audio.h"
#include "sound/SoundPlaySystem.h"
#include "sound/SoundService.h"
#include "support/InterfaceTestSupport.h"

namespace Client {
namespace {

// The start screen's settings popup with the sound switches, the interface's stretch of the
// pipeline and the sound player after it.
class SoundSettingsPopupTest : public uitest::InterfaceLevel {
 protected:
  // The service is injected before Build, which resolves the injections and initialises the
  // systems; the sound player is added afterwards and so runs behind them. The folder is cleared
  // but not made again, leaving its creation to the first save.
  SoundSettingsPopupTest() {
    dir_ = std::filesystem::temp_directory_path() / ("ft-sound-popup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    path_ = (dir_ / SoundSettings::kFileName).string();
    sound_ = std::make_unique<SoundService>(path_);
    systems.Inject(sound_.get());
    Build();
    systems.Add<Systems::SoundPlaySystem>();
    view().startScreen->gameObject()->SetActive(true);
    world.Add<UISettingsPopup>(world.NewEntity());
  }
  ~SoundSettingsPopupTest() override {
    std::filesystem::remove_all(dir_);
    engine::Audio::SetBusVolume(engine::AudioBus::Music, 1);
    engine::Audio::SetBusVolume(engine::AudioBus::Effects, 1);
  }
  // "on", "off", or what else the two looks show.
  static std::string Look(const engine::GameObject* on, const engine::GameObject* off) {
    // Both looks shown, or neither, gives "mixed", so a half-drawn switch matches neither "on" nor
    // "off". activeSelf leaves the parents out, so a hidden popup does not change the answer.
    return on->activeSelf() && !off->activeSelf() ? "on" : off->activeSelf() && !on->activeSelf() ? "off" : "mixed";
  }
  std::string Music() const { return Look(view().settingsPopup->musicActive, view().settingsPopup->musicDisabled); }
  std::string Sound() const { return Look(view().settingsPopup->soundActive, view().settingsPopup->soundDisabled); }

  std::filesystem::path dir_;
  std::string path_;
  std::unique_ptr<SoundService> sound_;
};

TEST_F(SoundSettingsPopupTest, TheSwitchesMuteTheOutputAndAreKeptForTheNextStart) {
  TapFrame("settings");
  EXPECT_EQ(sound_->Requests(SoundId::PopupOpen), 1) << "opening the popup sounds";
  EXPECT_EQ(sound_->Requests(SoundId::ButtonTap), 1) << "and so does the tap";
  Frames(1);
  EXPECT_EQ(Music(), "on") << "the switches are drawn the frame after opening";
  EXPECT_EQ(Sound(), "on");

  TapFrame("settings.music");
  EXPECT_EQ(Music(), "off") << "the music switch is redrawn at once";
  EXPECT_EQ(Sound(), "on") << "the sound switch stays as it was";
  EXPECT_FALSE(SoundSettings::Load(path_).musicOn) << "the setting reached its file";
  EXPECT_FLOAT_EQ(engine::Audio::BusVolume(engine::AudioBus::Music), 0) << "the music is silent";
  EXPECT_GT(engine::Audio::BusVolume(engine::AudioBus::Effects), 0) << "the effects still play";

  TapFrame("settings.sound");
  EXPECT_EQ(Sound(), "off");
  EXPECT_FLOAT_EQ(engine::Audio::BusVolume(engine::AudioBus::Effects), 0) << "the effects are silent";
  // Read after the mute, so the audible taps before it are already in the number and only the
  // closing tap could raise it.
  const engine::EffectId tap = sound_->Effect(SoundId::ButtonTap);
  const int heard = engine::Audio::PlayCount(tap);
  TapFrame("settings");
  EXPECT_EQ(sound_->Requests(SoundId::PopupClose), 1) << "closing is requested like any sound";
  EXPECT_EQ(engine::Audio::PlayCount(tap), heard) << "but nothing plays with the sound off";

  const SoundService nextStart(path_);
  EXPECT_FALSE(nextStart.settings().musicOn) << "the next start begins with the music off";
  EXPECT_FALSE(nextStart.settings().soundOn) << "and the sound off";
  EXPECT_FLOAT_EQ(engine::Audio::BusVolume(engine::AudioBus::Effects), 0) << "muted before anything plays";
}

TEST_F(SoundSettingsPopupTest, SwitchesAreReadOnlyWhileThePopupIsOpen) {
  // Click goes straight to the emitter, past the hit test that a real tap needs, so the event
  // arrives although the popup is closed.
  Click("settings.music");
  Frames(1);
  EXPECT_TRUE(sound_->settings().musicOn) << "a music tap with the popup closed changes nothing";
  TapFrame("settings");
  // Both events wait for the same frame: on to off to on. Handling just one of them would leave
  // the music off.
  Click("settings.music");
  Click("settings.music");
  Frames(1);
  EXPECT_TRUE(sound_->settings().musicOn) << "two taps in one frame leave the setting as it was";
  EXPECT_EQ(Music(), "on") << "and the switch drawn so";
}

}  // namespace
}  // namespace Client
