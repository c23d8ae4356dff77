/*
 * Checks the audio mixer silent, where voices are timed but not heard, and open on SDL's disk
 * driver, where the mix lands in a raw file that can be read back. Tests register effects and
 * loops made from generated beeps, start them with Play or FadeLoop, and move the mixer's time on
 * with Update. A further test opens the device on a thread of its own. The mixer is static state,
 * so the fixture resets it before and after each test, and the SDL variables have to be set before
 * a device is opened.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "support/ScopedEnv.h"

namespace {

using engine::Audio;

engine::SoundRecipe BeepRecipe(float seconds, float hz = 440) {
  engine::SoundRecipe recipe;
  engine::Tone tone;
  tone.startHz = tone.endHz = hz;
  // Attack, decay and release take 0.005 + 0.01 + 0.015 = 0.03 s and the hold fills the rest, so
  // 0.2 s gives a hold of 0.17 s. `seconds` must be above 0.03, or the hold turns negative.
  tone.envelope = engine::Envelope{0.005f, 0.01f, 0.8f, seconds - 0.03f, 0.015f};
  recipe.tones.push_back(tone);
  return recipe;
}

engine::SampleBuffer Beep(float seconds, float hz = 440) { return engine::Render(BeepRecipe(seconds, hz)); }

// What SDL's disk driver wrote to `path` (stereo 16-bit at the mixer's rate); the file is removed.
void TakeDiskOutput(const std::string& path, engine::SampleBuffer& written) {
  std::string error;
  // The result is kept so that the file is removed before the ASSERT, which leaves the function on
  // failure. That ASSERT ends this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  const bool read = engine::ReadRawPcm16(path, Audio::kSampleRate, 2, written, error);
  std::filesystem::remove(path);
  ASSERT_TRUE(read) << error;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { Audio::Reset(); }
  void TearDown() override { Audio::Reset(); }
};

TEST_F(AudioTest, TheDummyDriverAndAMissingDriverRunSilentAndSaySoOnce) {
  engine::LogCapture log;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_FALSE(Audio::Open()) << "the dummy driver plays into nothing: no device";
    EXPECT_FALSE(Audio::HasDevice());
  }
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(Audio::Open()) << "an unknown driver opens no device";
  }
  // A third reason to be silent, after the two failed openings. The line in the log names the
  // first cause, so this text is not expected there.
  Audio::OpenSilent("headless run");
  int silentLines = 0;
  for (const std::string& line : log.Lines())
    if (line.rfind("Audio| running silent: ", 0) == 0) ++silentLines;
  EXPECT_EQ(silentLines, 1) << "running silent is said once, however often the device is missing";
  EXPECT_TRUE(log.Contains("Audio| running silent: no sound device (the dummy audio driver)"));

  const engine::EffectId beep = Audio::AddEffect("beep", Beep(0.2f), {});
  EXPECT_TRUE(Audio::Play(beep)) << "a silent mixer still starts (and counts) voices";
  EXPECT_EQ(Audio::PlayCount(beep), 1);
  EXPECT_EQ(Audio::ActiveVoices(beep), 1) << "the voice lasts as long as the sound would";
  // Update is what moves the clock of a silent voice: 0.25 s is past the beep's 0.2 s.
  Audio::Update(0.25f);
  EXPECT_EQ(Audio::ActiveVoices(beep), 0) << "and ends with it";
}

TEST_F(AudioTest, ThirtyPickupsInASecondStayWithinTheVoiceLimit) {
  engine::EffectOptions options;
  options.maxVoices = 4;
  options.pitchJitter = 1;
  options.volumeJitter = 0.2f;
  const engine::EffectId pickup = Audio::AddEffect("pickup", Beep(0.3f), options);
  const engine::EffectId other = Audio::AddEffect("other", Beep(0.3f), {});
  int maxActive = 0;
  // Sounds of 0.3 s started 30 times a second would pile up to about nine voices without a limit.
  // The count is taken right after Play, before Update can end a voice, so the highest number is
  // caught.
  for (int i = 0; i < 30; ++i) {
    Audio::Play(pickup, 1, engine::SemitonesToPitch(static_cast<float>(i % 12)));
    maxActive = std::max(maxActive, Audio::ActiveVoices(pickup));
    Audio::Update(1.0f / 30);
  }
  EXPECT_EQ(maxActive, 4) << "never more than four pickup voices at once";
  EXPECT_EQ(Audio::PlayCount(pickup), 30) << "every pickup was heard";
  EXPECT_GT(Audio::ReplacedCount(pickup), 15) << "most of them cut an older one short";
  EXPECT_TRUE(Audio::Play(other));
  EXPECT_EQ(Audio::ReplacedCount(other), 0) << "another effect has channels of its own left";
  // Asked with kNoSound, ActiveVoices counts the voices of all effects together: the pickups plus
  // the one just started.
  EXPECT_EQ(Audio::ActiveVoices(engine::kNoSound), Audio::ActiveVoices(pickup) + 1);
}

TEST_F(AudioTest, VolumesMuteEffectsAndScaleLoops) {
  const engine::EffectId beep = Audio::AddEffect("beep", Beep(0.1f), {});
  const engine::LoopId music = Audio::AddLoop("music", Beep(1.0f), engine::AudioBus::Music);
  Audio::SetBusVolume(engine::AudioBus::Effects, 0);
  EXPECT_FALSE(Audio::Play(beep)) << "with the effects switched off nothing starts";
  EXPECT_EQ(Audio::PlayCount(beep), 0);
  // The bus goes back to full before the master volume is cut, so the next refusal can come from
  // the master volume alone.
  Audio::SetBusVolume(engine::AudioBus::Effects, 1);
  Audio::SetMasterVolume(0);
  EXPECT_FALSE(Audio::Play(beep)) << "the master volume mutes effects too";
  Audio::SetMasterVolume(1);
  EXPECT_TRUE(Audio::Play(beep, 0.5f));
  EXPECT_FALSE(Audio::Play(engine::kNoSound)) << "an unknown effect plays nothing";

  // The loop's gain starts at 0 and moves evenly: 0.5 s of a 2 s fade to 1 gives 0.25, and 1.5 s
  // more completes it.
  Audio::FadeLoop(music, 1, 2);
  Audio::Update(0.5f);
  EXPECT_NEAR(Audio::LoopGain(music), 0.25f, 1e-4f) << "a quarter of the way through a two-second fade";
  Audio::Update(1.5f);
  EXPECT_NEAR(Audio::LoopGain(music), 1, 1e-4f) << "the fade ends at its target";
  Audio::FadeLoop(music, 0, 1);
  Audio::Update(0.5f);
  EXPECT_NEAR(Audio::LoopGain(music), 0.5f, 1e-4f) << "fading out runs from where the gain is";
  // No Update follows: with a length of 0 the gain has changed by the time FadeLoop returns.
  Audio::FadeLoop(music, 0.3f, 0);
  EXPECT_NEAR(Audio::LoopGain(music), 0.3f, 1e-4f) << "a fade of no length jumps";
  EXPECT_EQ(Audio::AddLoop("empty", engine::SampleBuffer{}, engine::AudioBus::Music), engine::kNoSound)
      << "a loop without samples is refused";
}

TEST_F(AudioTest, SoundsFromRecipesAreRenderedOnlyWhenADeviceNeedsThem) {
  Audio::OpenSilent("headless run");
  const engine::EffectId beep = Audio::AddEffect("beep", BeepRecipe(0.2f), {});
  const engine::LoopId hum = Audio::AddLoop("hum", BeepRecipe(0.5f, 220), engine::AudioBus::Music);
  ASSERT_NE(hum, engine::kNoSound);
  EXPECT_FALSE(Audio::IsLoopRendered(hum)) << "a silent run renders no loop";
  // Compares the length worked out from the recipe with that of a really rendered beep.
  EXPECT_FLOAT_EQ(Audio::EffectSeconds(beep), Beep(0.2f).Seconds()) << "the length is known before rendering";
  EXPECT_TRUE(Audio::Play(beep));
  EXPECT_EQ(Audio::ActiveVoices(beep), 1);
  Audio::Update(0.25f);
  EXPECT_EQ(Audio::ActiveVoices(beep), 0) << "a silent voice lasts as long as the sound would";
  EXPECT_EQ(Audio::AddLoop("empty", engine::SoundRecipe{}, engine::AudioBus::Music), engine::kNoSound)
      << "a recipe of no length is refused like an empty loop";

  // The process id keeps the files of test runs going on at the same time apart.
  const std::string path = (std::filesystem::temp_directory_path() / ("ft-audio-lazy-" + std::to_string(::getpid()) + ".raw")).string();
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path);
    // The sounds registered during the silent run stay registered, and their ids work on the
    // device opened now.
    ASSERT_TRUE(Audio::Open());
    EXPECT_TRUE(Audio::IsLoopRendered(hum)) << "a device gets the loops rendered before it mixes them";
    EXPECT_TRUE(Audio::Play(beep));
    Audio::Close();
  }
  // What was mixed doesn't matter here; the file is removed after Close, when the driver has
  // finished with it.
  std::filesystem::remove(path);
  EXPECT_EQ(Audio::EffectSamples(beep).samples, Beep(0.2f).samples) << "the same samples as rendering at once";
}

TEST_F(AudioTest, TheDiskDriverWritesWhatIsPlayed) {
  const std::string path = (std::filesystem::temp_directory_path() / ("ft-audio-" + std::to_string(::getpid()) + ".raw")).string();
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", path);
  engine::LogCapture log;
  ASSERT_TRUE(Audio::Open()) << "SDL's disk driver is a real device";
  const engine::EffectId beep = Audio::AddEffect("beep", Beep(0.15f, 600), {});
  const engine::LoopId hum = Audio::AddLoop("hum", Beep(0.5f, 220), engine::AudioBus::Music);
  ASSERT_TRUE(Audio::Play(beep));
  Audio::FadeLoop(hum, 0.5f, 0);
  Audio::Update(0);
  // The device takes its sound at its own pace in real time, so the test really has to wait;
  // Update's time step doesn't make it write. The length check below asks for just 0.05 s because
  // that pace isn't exact.
  SDL_Delay(250);
  // Closing comes before reading, so that the file is complete.
  Audio::Close();
  engine::SampleBuffer written;
  ASSERT_NO_FATAL_FAILURE(TakeDiskOutput(path, written));
  EXPECT_GT(written.Seconds(), 0.05f) << "the device wrote sound while it was open";
  EXPECT_GT(engine::Peak(written), 0.2f) << "and it is not silent";
  EXPECT_TRUE(log.Contains("Audio| disk driver")) << "the device is named in the log";
}

// The device opened on a thread of its own is taken into use at a frame's end (Update):
// loops added meanwhile are rendered and mixed; without a device it runs silent the same way.
TEST_F(AudioTest, ADeviceOpenedInTheBackgroundIsTakenIntoUseAtAFramesEnd) {
  const std::string path = (std::filesystem::temp_directory_path() / ("ft-audio-bg-" + std::to_string(::getpid()) + ".raw")).string();
  {
    // SDL reads these variables while the device opens on the other thread, so they have to stay
    // set until it is there. The block therefore holds the wait and the Close too.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path);
    engine::LogCapture log;
    Audio::OpenInBackground();
    const engine::LoopId hum = Audio::AddLoop("hum", BeepRecipe(0.5f, 220), engine::AudioBus::Music);
    ASSERT_NE(hum, engine::kNoSound) << "sounds are registered while the device opens";
    Audio::FadeLoop(hum, 0.5f, 0);
    // Update(0) lets no time pass but gives the mixer its chance to take the device over. At most
    // 500 rounds of 2 ms, about one second, so a device that doesn't open fails the check below
    // and doesn't hang the test.
    for (int frame = 0; frame < 500 && !Audio::HasDevice(); ++frame) {
      Audio::Update(0);
      SDL_Delay(2);
    }
    ASSERT_TRUE(Audio::HasDevice()) << "taken into use at a frame's end once open";
    EXPECT_TRUE(Audio::IsLoopRendered(hum)) << "the loop added meanwhile is rendered for the device";
    EXPECT_TRUE(log.Contains("Audio| disk driver")) << "the device is named in the log as with Open";
    SDL_Delay(200);
    Audio::Close();
  }
  engine::SampleBuffer written;
  ASSERT_NO_FATAL_FAILURE(TakeDiskOutput(path, written));
  EXPECT_GT(engine::Peak(written), 0.2f) << "the loop is heard";

  // Drops the device, the loop and its gain, so the second half starts from nothing.
  Audio::Reset();
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  engine::LogCapture log;
  Audio::OpenInBackground();
  // Settles the opening in one call, without a loop of frames, and returns whether there is a
  // device.
  EXPECT_FALSE(Audio::FinishOpening()) << "no device: silent";
  EXPECT_FALSE(Audio::HasDevice());
  EXPECT_TRUE(log.Contains("Audio| running silent: no sound device (the dummy audio driver)"));
}

}  // namespace
