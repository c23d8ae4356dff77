/*
 * Checks the settings file by itself and the SoundService built on it. Load is expected to return
 * usable settings whatever the file holds, with a message when something was wrong; Save replaces
 * its own keys and keeps the others. The service loads when constructed, saves on each switch and
 * passes volumes to the engine's buses. Volumes and registered effects outlive a test, which is
 * why TearDown resets the volumes and the registration test compares two services.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "sound/SoundService.h"
#include "sound/SoundSettings.h"

namespace Client {
namespace {

class SoundSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("ft-sound-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    // Write opens the file directly, and an ofstream does not create missing folders.
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / SoundSettings::kFileName).string();
    engine::Log::SetQuiet(true);
  }
  void TearDown() override {
    engine::Log::SetQuiet(false);
    std::filesystem::remove_all(dir_);
    engine::Audio::SetMasterVolume(1);
    engine::Audio::SetBusVolume(engine::AudioBus::Music, 1);
    engine::Audio::SetBusVolume(engine::AudioBus::Effects, 1);
  }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next Load; binary mode keeps the raw bytes as given.
  void Write(const std::string& text) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(SoundSettingsFileTest, SavedSettingsReadBackAndAMissingFileGivesTheDefaults) {
  std::string message;
  EXPECT_EQ(SoundSettings::Load(path_, &message), SoundSettings{}) << "no file yet: the defaults";
  EXPECT_TRUE(message.empty()) << "a first start is no error";

  SoundSettings changed;
  changed.musicOn = false;
  changed.effectsVolume = 0.25f;
  std::string error;
  ASSERT_TRUE(changed.Save(path_, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp")) << "the temporary file was renamed over the settings";
  EXPECT_EQ(SoundSettings::Load(path_, &message), changed) << "what was saved reads back";
  EXPECT_TRUE(message.empty());
}

TEST_F(SoundSettingsFileTest, ABrokenFileGivesTheDefaultsWithAMessage) {
  // The raw-byte case passes its length of 10 because it starts with a zero byte, where a plain C
  // string would end. The array and the number are valid JSON but no object. The last text is
  // valid too, 70 * 1024 + 2 = 71682 bytes, so only its size can be refused.
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "is not JSON"},
      {"{\"musicOn\": fal", "is not JSON"},
      {std::string("\x00\xff\x13garbage", 10), "is not JSON"},
      {"[true, false]", "holds no settings object"},
      {"42", "holds no settings object"},
      {std::string(70 * 1024, ' ') + "{}", "is too large"},
  };
  for (const auto& c : cases) {
    Write(c.text);
    // A new capture for each case, so a line logged for an earlier one cannot satisfy the check.
    engine::LogCapture log;
    std::string message;
    EXPECT_EQ(SoundSettings::Load(path_, &message), SoundSettings{}) << "a broken file (" << c.reason << ") gives the defaults";
    EXPECT_NE(message.find(c.reason), std::string::npos) << "the message says why: " << message;
    EXPECT_TRUE(log.Contains("Settings| ")) << "and the log says so";
    EXPECT_TRUE(std::filesystem::exists(path_)) << "the file is left for the player to see, not deleted";
  }
}

TEST_F(SoundSettingsFileTest, FieldsOfTheWrongKindKeepTheirDefaultsAndTheRestIsRead) {
  // Two kinds of bad value: "no" and null have the wrong type, fall back to the default and are
  // named in the message; 7 and -1 are numbers and are clamped to 1 and 0.
  Write(R"({"musicOn": "no", "soundOn": false, "masterVolume": 7, "musicVolume": null, "effectsVolume": -1})");
  std::string message;
  const SoundSettings s = SoundSettings::Load(path_, &message);
  EXPECT_TRUE(s.musicOn) << "a switch that is not true or false stays at its default";
  EXPECT_FALSE(s.soundOn) << "the good switch is read";
  EXPECT_FLOAT_EQ(s.masterVolume, 1) << "volumes are kept within 0..1";
  EXPECT_FLOAT_EQ(s.musicVolume, SoundSettings{}.musicVolume) << "a volume that is not a number stays at its default";
  EXPECT_FLOAT_EQ(s.effectsVolume, 0);
  EXPECT_NE(message.find("musicOn"), std::string::npos) << message;
  EXPECT_NE(message.find("musicVolume"), std::string::npos) << message;
}

TEST_F(SoundSettingsFileTest, SavingKeepsTheKeysOfTheFileItDoesNotOwn) {
  // The file is shared with the display options: a sound switch must not drop them.
  Write(R"({"colorBlindPalette": true, "musicOn": true, "futureOption": [1, 2]})");
  // Made from the defaults, not loaded, so it knows nothing of the other keys; they survive only
  // if Save merges into the file it finds.
  SoundSettings muted;
  muted.musicOn = false;
  std::string error;
  ASSERT_TRUE(muted.Save(path_, error)) << error;
  std::ifstream file(path_);
  const nlohmann::json saved = nlohmann::json::parse(file);
  // The fallback is the opposite of the expected value, so a missing key fails the check.
  EXPECT_EQ(saved.value("colorBlindPalette", false), true) << saved.dump();
  EXPECT_EQ(saved["futureOption"], nlohmann::json::array({1, 2})) << saved.dump();
  EXPECT_EQ(saved.value("musicOn", true), false) << "its own key is written";

  Write("not json");
  ASSERT_TRUE(muted.Save(path_, error)) << "an unreadable file is replaced: " << error;
  EXPECT_FALSE(SoundSettings::Load(path_).musicOn);
}

TEST_F(SoundSettingsFileTest, AMutedGameStartsMuted) {
  Write(R"({"musicOn": false, "soundOn": false})");
  const SoundService sound(path_);
  EXPECT_FLOAT_EQ(engine::Audio::BusVolume(engine::AudioBus::Music), 0) << "the music is off before anything plays";
  EXPECT_FLOAT_EQ(engine::Audio::BusVolume(engine::AudioBus::Effects), 0) << "and so are the effects";
  EXPECT_FALSE(engine::Audio::Play(sound.Effect(SoundId::ButtonTap))) << "no effect starts while the sound is off";
}

TEST_F(SoundSettingsFileTest, SwitchesAreSavedAtOnceAndAppliedToTheOutput) {
  SoundService sound(path_);
  EXPECT_GT(engine::Audio::BusVolume(engine::AudioBus::Music), 0) << "music on by default";
  sound.SetMusicOn(false);
  EXPECT_FALSE(SoundSettings::Load(path_).musicOn) << "the switch reached the file at once";
  // The file was read before this call, so saving is shown not to depend on it.
  sound.ApplyVolumes();
  EXPECT_FLOAT_EQ(engine::Audio::BusVolume(engine::AudioBus::Music), 0) << "and the output";
  EXPECT_GT(engine::Audio::BusVolume(engine::AudioBus::Effects), 0) << "the music switch leaves the effects alone";
  sound.SetSoundOn(false);
  // Built after two separate saves, so the second must not have lost the first.
  const SoundService later(path_);
  EXPECT_FALSE(later.settings().soundOn) << "the next start reads both switches back";
  EXPECT_FALSE(later.settings().musicOn);
}

TEST_F(SoundSettingsFileTest, EveryEffectAndLoopIsRegisteredOnce) {
  const SoundService first(path_);
  // Taken after the first service, since earlier tests may have registered the effects already;
  // only growth matters.
  const int effects = engine::Audio::EffectCount();
  const SoundService second(path_);
  EXPECT_EQ(engine::Audio::EffectCount(), effects) << "a second service finds the sounds already made";
  for (int i = 0; i < kSoundCount; ++i) {
    const auto id = static_cast<SoundId>(i);
    EXPECT_NE(first.Effect(id), engine::kNoSound) << SoundName(id) << " is registered";
    EXPECT_EQ(first.Effect(id), second.Effect(id)) << SoundName(id) << " is the same effect for both";
    // Asked before EffectSamples, so the length does not depend on this loop having rendered the
    // effect.
    const float seconds = engine::Audio::EffectSeconds(first.Effect(id));
    EXPECT_GT(seconds, 0.02f) << SoundName(id) << " has a length before it is rendered";
    const engine::SampleBuffer& samples = engine::Audio::EffectSamples(first.Effect(id));
    EXPECT_FLOAT_EQ(samples.Seconds(), seconds) << SoundName(id) << " renders to the length it was given";
    EXPECT_GT(engine::Peak(samples), 0.05f) << SoundName(id) << " is not silent";
  }
  // The loops have getters of their own and are not looked up by the ids above.
  EXPECT_NE(first.themeLoop(), engine::kNoSound);
  EXPECT_NE(first.driveLoop(), engine::kNoSound);
  EXPECT_NE(first.waterLoop(), engine::kNoSound);
}

}  // namespace
}  // namespace Client
