/*
 * Plays through the edits of a level file on a temporary copy of a fixture: build the scene, save
 * a good edit, then a broken one. After each save the watcher is told to check and one frame is
 * run; the block count on the first stage tells which version of the file the scene shows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "content/GameScenes.h"
#include "content/LevelFileWatcher.h"
#include "content/GameAssets.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"

namespace Client {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(FLOODTOWER_FIXTURES_DIR) + "/levels/";

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The result -1 stands for a missing part, so that it can't be mistaken for a stage with 0 blocks.
int BlocksOnFirstStage() {
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  engine::GameObject* stages = scene->FindRoot("Stages");
  if (!stages) return -1;
  engine::Transform* blocks = stages->transform()->GetChild(0)->Find("Blocks");
  return blocks ? blocks->childCount() : -1;
}

TEST(LevelHotReloadTest, AGoodEditRebuildsTheSceneAndABrokenOneKeepsTheLastGoodVersion) {
  engine::SceneManager::Get().Reset();
  engine::Time::Reset();
  engine::Loop::ResetClock();
  // The process id keeps test processes that run side by side from sharing a file.
  const fs::path file = fs::temp_directory_path() / ("HotReload" + std::to_string(::getpid()) + ".json");
  const std::string original = Read(kFixtures + "valid_ledges.json");
  std::ofstream(file) << original;
  const std::string name = file.stem().string();
  // The builder reads the file anew on each load, which is how a reload picks up the saved text.
  engine::SceneManager::Get().Register(name, [file](engine::Scene&) { BuildLevelFromFile(file.string(), ShippedGameAssets()); });
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow(name));
  LevelFileWatcher watcher(file.string(), name, ShippedGameAssets());
  ASSERT_EQ(BlocksOnFirstStage(), 3);

  std::string edited = original;
  const std::string item = "[\n            -2,\n            3\n          ],";
  ASSERT_NE(edited.find(item), std::string::npos);
  edited.replace(edited.find(item), item.size(), item + "\n          [4, 5],");
  std::ofstream(file) << edited;
  watcher.CheckNow();
  engine::Loop::RunFrame(1.0f / 60);
  EXPECT_EQ(watcher.reloads(), 1);
  EXPECT_EQ(BlocksOnFirstStage(), 4) << "the scene is built again from the saved file, with its new block";

  std::string broken = edited;
  // The 11 characters are those of "format": 1 with its quotes. Giving the key twice is what
  // breaks the file.
  broken.replace(broken.find("\"format\": 1"), 11, "\"format\": 1, \"format\": 1");
  std::ofstream(file) << broken;
  watcher.CheckNow();
  engine::Loop::RunFrame(1.0f / 60);
  EXPECT_EQ(watcher.refusals(), 1);
  EXPECT_EQ(BlocksOnFirstStage(), 4) << "the last good version plays on";
  EXPECT_NE(engine::SceneManager::Get().ActiveScene()->FindRoot("LevelFileProblems"), nullptr)
      << "the broken edit's messages are shown over the level";
  engine::SceneManager::Get().Reset();
  fs::remove(file);
}

}  // namespace
}  // namespace Client
