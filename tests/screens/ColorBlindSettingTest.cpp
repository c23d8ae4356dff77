/*
 * Drives the settings popup by taps and checks that the colour-blind and resolution switches act
 * at once and are written to a settings file. A tap reaches the injected DisplayOptions, which
 * changes the runner palette or calls onAutoResolution and saves. SoundSettings writes to the same
 * file, so the tests save through both sides in turn to see that neither drops the other's keys.
 * The last tests load DisplaySettings from files written by hand, without any interface.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/ContentLooks.h"
#include "engine/render/MeshRenderer.h"
#include "frame/DisplaySettings.h"
#include "runners/BlockPatterns.h"
#include "runners/MaterialLook.h"
#include "runners/RunnerPalette.h"
#include "sound/SoundSettings.h"
#include "support/InterfaceTestSupport.h"

namespace Client {
namespace {

// The colour the level gives the player, which must come back once the palette is switched off
// again.
const MaterialAsset kLevelBlue{"PlayerBlock", {0.2f, 0.6f, 1, 1}, 0};

// The start screen's settings popup with the colour-blind switch, and the player's runner
// carrying one block.
class ColorBlindSettingTest : public uitest::InterfaceLevel {
 protected:
  ColorBlindSettingTest() {
    // The process id keeps test programs running side by side out of each other's files. Removing
    // the directory first makes each test begin without a settings file, and so with the defaults.
    dir_ = std::filesystem::temp_directory_path() / ("ft-colorblind-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    path_ = (dir_ / "settings.json").string();
    display_ = std::make_unique<DisplayOptions>(path_);
    systems.Inject(display_.get());
    Build();
    view().startScreen->gameObject()->SetActive(true);
    world.Add<UISettingsPopup>(world.NewEntity());
    GiveThePlayerABodyAndABlock();
  }
  // The palette choice is static and outlives the fixture, so it is reset here; otherwise later
  // tests in this program would start with recoloured runners.
  ~ColorBlindSettingTest() override {
    std::filesystem::remove_all(dir_);
    RunnerPalette::SetColorBlind(false);
  }

  void GiveThePlayerABodyAndABlock() {
    player->colorBlockMaterial = kLevelBlue;
    body_ = engine::GameObject::Create("Model", player->transform())->AddComponent<engine::MeshRenderer>(ContentLooks::RunnerMesh());
    // Only the middle material carries the level's colour, which is why the tests look at index 1.
    // Skin and eyes are there as neighbours of the one that changes.
    body_->sharedMaterials = {MaterialLook::Get({"Skin", glm::vec4(1), 0}), MaterialLook::Get(kLevelBlue),
                              MaterialLook::Get({"Eyes", glm::vec4(0), 0})};
    player->meshRenderer = body_;
    player->boxParent = engine::GameObject::Create("Boxes", player->transform())->transform();
    // Hanging under boxParent is what makes this a carried block. It shares the level's material
    // with the body, so both have to change together.
    engine::GameObject* block = engine::GameObject::Create("Block", player->boxParent);
    block_ = block->AddComponent<engine::MeshRenderer>(ContentLooks::BlockMesh(), MaterialLook::Get(kLevelBlue));
    const uitest::Entity e = world.NewEntity();
    world.Get<Character>(e).view = player;
    // The material for blocks picked up later is kept apart from the renderers, so the switch has
    // to change it as well.
    world.Get<Character>(e).blockMaterial = kLevelBlue;
    world.Get<Player>(e);
    player_ = e;
  }
  std::string Switch() const { return Look(view().settingsPopup->colorBlindActive, view().settingsPopup->colorBlindDisabled); }
  static std::string Look(const engine::GameObject* onLook, const engine::GameObject* offLook) {
    const bool on = onLook->activeSelf(), off = offLook->activeSelf();
    // Exactly one of the two looks may be visible. Both or neither gives "mixed", so a switch that
    // shows one look without hiding the other fails the comparison.
    return on && !off ? "on" : off && !on ? "off" : "mixed";
  }
  // Reads the file afresh on each call. A missing or broken file makes parse() throw, which fails
  // the test.
  nlohmann::json File() const {
    std::ifstream in(path_);
    return nlohmann::json::parse(in);
  }

  std::filesystem::path dir_;
  std::string path_;
  std::unique_ptr<DisplayOptions> display_;
  engine::MeshRenderer* body_ = nullptr;
  engine::MeshRenderer* block_ = nullptr;
  uitest::Entity player_{};
};

TEST_F(ColorBlindSettingTest, TheSwitchRecoloursTheRunnerAtOnceAndIsKeptForTheNextStart) {
  TapFrame("settings");
  Frames(1);
  EXPECT_EQ(Switch(), "off") << "off by default, drawn the frame after opening";

  TapFrame("settings.colorblind");
  EXPECT_EQ(Switch(), "on");
  EXPECT_TRUE(RunnerPalette::ColorBlind());
  const MaterialAsset& safe = RunnerPalette::ColorBlindLooks().front();
  EXPECT_EQ(body_->sharedMaterials[1]->color, safe.color) << "the body takes the palette's colour";
  EXPECT_EQ(world.Get<Character>(player_).blockMaterial.name, safe.name) << "and so do blocks picked up later";
  EXPECT_EQ(block_->mesh, BlockPatterns::Patterned(ContentLooks::BlockMesh(), safe.pattern)) << "the carried block is patterned";
  EXPECT_EQ(block_->sharedMaterials[0]->color, safe.color);
  // The fallback is the opposite of the expected value, so a missing key fails too instead of
  // passing by default.
  EXPECT_EQ(File().value("colorBlindPalette", false), true) << "saved at once";

  // Clears the static choice first, so that the palette can only be on again because constructing
  // DisplayOptions read the file and applied it.
  RunnerPalette::SetColorBlind(false);
  const DisplayOptions nextStart(path_);
  EXPECT_TRUE(nextStart.settings().colorBlindPalette) << "the next start reads it back";
  EXPECT_TRUE(RunnerPalette::ColorBlind()) << "and chooses the palette before a level is built";

  TapFrame("settings.colorblind");
  EXPECT_EQ(Switch(), "off");
  EXPECT_EQ(body_->sharedMaterials[1]->color, kLevelBlue.color) << "the level's colour comes back";
  EXPECT_EQ(block_->mesh, ContentLooks::BlockMesh()) << "and the plain block";
  EXPECT_EQ(File().value("colorBlindPalette", true), false);
}

TEST_F(ColorBlindSettingTest, TheSwitchAndTheSoundSwitchesKeepEachOthersKeys) {
  TapFrame("settings");
  Frames(1);
  TapFrame("settings.colorblind");
  SoundSettings sound;
  sound.musicOn = false;
  std::string error;
  // This object knows nothing of the palette, so Save() has to carry over the keys it finds in the
  // file. The tap further down tests the same in the other direction.
  ASSERT_TRUE(sound.Save(path_, error)) << error;
  EXPECT_TRUE(DisplaySettings::Load(path_).colorBlindPalette) << "a sound switch keeps the palette: " << File().dump();
  TapFrame("settings.colorblind");
  EXPECT_FALSE(SoundSettings::Load(path_).musicOn) << "the palette switch keeps the music off: " << File().dump();
}

// The resolution switch: drawn like the others, applied to the window at once, saved under
// the key the sound settings kept it under before, so stored settings keep working.
TEST_F(ColorBlindSettingTest, TheResolutionSwitchIsAppliedAtOnceAndKeptUnderItsKey) {
  std::vector<bool> applied;
  // Records every call in order, so the comparisons also show that one tap tells the window
  // exactly once.
  display_->onAutoResolution = [&applied](bool on) { applied.push_back(on); };
  const auto* popup = view().settingsPopup;
  auto look = [popup] { return Look(popup->resolutionActive, popup->resolutionDisabled); };
  TapFrame("settings");
  Frames(1);
  EXPECT_EQ(look(), "on") << "automatic by default";

  TapFrame("settings.resolution");
  EXPECT_EQ(look(), "off");
  EXPECT_EQ(applied, std::vector<bool>{false}) << "the window is told at once";
  EXPECT_EQ(File().value("autoResolution", true), false) << "saved at once under its key";
  EXPECT_FALSE(DisplayOptions(path_).settings().autoResolution) << "the next start reads it back";
  SoundSettings sound;
  sound.musicOn = false;
  std::string error;
  ASSERT_TRUE(sound.Save(path_, error)) << error;
  EXPECT_EQ(File().value("autoResolution", true), false) << "a sound switch keeps it: " << File().dump();

  TapFrame("settings.resolution");
  EXPECT_EQ(look(), "on");
  EXPECT_EQ(applied, (std::vector<bool>{false, true}));
  EXPECT_FALSE(SoundSettings::Load(path_).musicOn) << "and it keeps the music off";
}

TEST(DisplaySettingsTest, AFileOfAnEarlierVersionKeepsItsResolutionChoice) {
  const std::string path = (std::filesystem::temp_directory_path() / ("ft-display-old-" + std::to_string(::getpid()) + ".json")).string();
  // As the sound settings wrote it before the display settings had the key.
  std::ofstream(path, std::ios::trunc) << R"({"musicOn": true, "soundOn": true, "masterVolume": 1,
      "musicVolume": 0.7, "effectsVolume": 1, "autoResolution": false})";
  // The file has no palette key, and that must not make Load() reject it as a whole: the defaults
  // would give true here, since the resolution is automatic by default.
  EXPECT_FALSE(DisplaySettings::Load(path).autoResolution);
  std::filesystem::remove(path);
}

TEST(DisplaySettingsTest, ABrokenOrWrongFileGivesTheDefaultWithAMessage) {
  const std::string path = (std::filesystem::temp_directory_path() / ("ft-display-" + std::to_string(::getpid()) + ".json")).string();
  const struct {
    std::string text;
    // A part of the message, enough to tell the kinds of failure apart: broken JSON, JSON that is
    // no object, and a value of the wrong type. The number 0 is not taken for false.
    const char* reason;
  } cases[] = {{"{\"colorBlindPalette\": tru", "is not JSON"},
               {"[1]", "holds no settings object"},
               {"{\"colorBlindPalette\": \"yes\"}", "is not true or false"},
               {"{\"autoResolution\": 0}", "autoResolution is not true or false"}};
  // Silences the log while the files are wrong on purpose.
  engine::Log::SetQuiet(true);
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::trunc) << c.text;
    std::string message;
    const DisplaySettings read = DisplaySettings::Load(path, &message);
    // Compares the whole settings, so one bad value must leave no other field changed.
    EXPECT_EQ(read, DisplaySettings{}) << c.text;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  engine::Log::SetQuiet(false);
  std::filesystem::remove(path);
  // A new, empty string, so that text left from the cases above cannot hide whether a missing file
  // produces a message.
  std::string message;
  EXPECT_FALSE(DisplaySettings::Load(path, &message).colorBlindPalette) << "no file: the default";
  EXPECT_TRUE(message.empty()) << "a first start is no error";
}

}  // namespace
}  // namespace Client
