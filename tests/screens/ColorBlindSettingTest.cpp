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

const MaterialAsset kLevelBlue{"PlayerBlock", {0.2f, 0.6f, 1, 1}, 0};

// The start screen's settings popup with the colour-blind switch, and the player's runner
// carrying one block.
class ColorBlindSettingTest : public uitest::InterfaceLevel {
 protected:
  ColorBlindSettingTest() {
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
  ~ColorBlindSettingTest() override {
    std::filesystem::remove_all(dir_);
    RunnerPalette::SetColorBlind(false);
  }

  void GiveThePlayerABodyAndABlock() {
    player->colorBlockMaterial = kLevelBlue;
    body_ = engine::GameObject::Create("Model", player->transform())->AddComponent<engine::MeshRenderer>(ContentLooks::RunnerMesh());
    body_->sharedMaterials = {MaterialLook::Get({"Skin", glm::vec4(1), 0}), MaterialLook::Get(kLevelBlue),
                              MaterialLook::Get({"Eyes", glm::vec4(0), 0})};
    player->meshRenderer = body_;
    player->boxParent = engine::GameObject::Create("Boxes", player->transform())->transform();
    engine::GameObject* block = engine::GameObject::Create("Block", player->boxParent);
    block_ = block->AddComponent<engine::MeshRenderer>(ContentLooks::BlockMesh(), MaterialLook::Get(kLevelBlue));
    const uitest::Entity e = world.NewEntity();
    world.Get<Character>(e).view = player;
    world.Get<Character>(e).blockMaterial = kLevelBlue;
    world.Get<Player>(e);
    player_ = e;
  }
  std::string Switch() const {
    const auto* popup = view().settingsPopup;
    const bool on = popup->colorBlindActive->activeSelf(), off = popup->colorBlindDisabled->activeSelf();
    return on && !off ? "on" : off && !on ? "off" : "mixed";
  }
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
  EXPECT_EQ(File().value("colorBlindPalette", false), true) << "saved at once";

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
  ASSERT_TRUE(sound.Save(path_, error)) << error;
  EXPECT_TRUE(DisplaySettings::Load(path_).colorBlindPalette) << "a sound switch keeps the palette: " << File().dump();
  TapFrame("settings.colorblind");
  EXPECT_FALSE(SoundSettings::Load(path_).musicOn) << "the palette switch keeps the music off: " << File().dump();
}

TEST(DisplaySettingsTest, ABrokenOrWrongFileGivesTheDefaultWithAMessage) {
  const std::string path = (std::filesystem::temp_directory_path() / ("ft-display-" + std::to_string(::getpid()) + ".json")).string();
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {{"{\"colorBlindPalette\": tru", "is not JSON"},
               {"[1]", "holds no settings object"},
               {"{\"colorBlindPalette\": \"yes\"}", "is not true or false"}};
  engine::Log::SetQuiet(true);
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::trunc) << c.text;
    std::string message;
    EXPECT_FALSE(DisplaySettings::Load(path, &message).colorBlindPalette) << c.text;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  engine::Log::SetQuiet(false);
  std::filesystem::remove(path);
  std::string message;
  EXPECT_FALSE(DisplaySettings::Load(path, &message).colorBlindPalette) << "no file: the default";
  EXPECT_TRUE(message.empty()) << "a first start is no error";
}

}  // namespace
}  // namespace Client
