// The replay window's keys: speed, pause and single steps, and a free camera that the
// simulation never sees.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/app/WindowBackend.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "replay/ReplayViewer.h"

namespace {

// What the simulation reads of the camera each frame (the game steers relative to it).
class CameraReader : public engine::Cloneable<CameraReader> {
 public:
  // Points at the test's vector and must be set before the first Update, which dereferences it
  // without a null check.
  std::vector<glm::vec3>* seen = nullptr;
  void Update() override { seen->push_back(engine::Camera::main()->transform()->position()); }
};

class ReplayViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument, 0, keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Scenes, time and the loop clock are global, so they are reset here to keep one test's state
    // out of the next one's frame counts.
    engine::SceneManager::Get().Reset();
    engine::Time::Reset();
    engine::Loop::ResetClock();
    options_.width = 160;
    options_.height = 120;
    options_.hidden = true;
    options_.vsync = false;
    options_.fixedFrameTime = 1.0f / 60;  // every picture takes a 60th of a second of real time
  }
  void TearDown() override {
    engine::SceneManager::Get().Reset();
    engine::Screen::Reset();
    engine::Input::Reset();
  }
  engine::WindowOptions options_;
};

TEST_F(ReplayViewerTest, SpeedPauseStepAndAFreeCameraLeaveTheSimulationAlone) {
  engine::WindowBackend window(options_);
  std::vector<glm::vec3> seen;
  engine::SceneManager::Get().Register("ViewerTest", [&seen](engine::Scene&) {
    engine::GameObject* cam = engine::GameObject::Create("cam");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({1, 5, -10});
    cam->AddComponent<engine::Camera>();
    engine::GameObject::Create("reader")->AddComponent<CameraReader>()->seen = &seen;
  });
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("ViewerTest"));

  // No input is filled in; the outcome's frame count alone gives the replay its length of 40
  // frames.
  Client::Replay replay;
  replay.header.screen = {160, 120};
  replay.outcome = Client::ReplayOutcome{};
  replay.outcome->frames = 40;
  Client::ReplayPlayer player(replay);
  Client::ReplayViewer viewer(window, player);

  // Where the camera stands while the picture is drawn.
  std::vector<glm::vec3> drawnFrom;
  // Samples the camera in the Render phase, while CameraReader samples it in Update. Comparing the
  // two lists shows whether the free camera's pose reaches the simulation. The hook captures
  // locals by reference, so it has to be removed before the test returns.
  const int probe = engine::Loop::AddHook(engine::LoopPhase::Render, [&] {
    drawnFrom.push_back(engine::Camera::main()->transform()->position());
  }, engine::Renderer::kLoopOrder);
  int picture = 0;
  std::int64_t pausedAt = -1;
  std::vector<std::int64_t> framesAfter;
  // Scripts the key presses by picture number. The frame is noted before any key is pressed, so a
  // key shows its effect from the next picture on. Pictures 1 to 8 end at frames 1, 5, 9, 9, 9, 9,
  // 10, 10: 4x after picture 1, paused after 3, one step after 6. Picture 8 resumes, and 4x then
  // runs to frame 40.
  viewer.afterPicture = [&] {
    ++picture;
    framesAfter.push_back(player.frame());
    if (picture == 1) {
      viewer.Press(SDLK_f);
      viewer.SetFreePose({100, 50, 100}, 45, -30);
      viewer.Press(SDLK_4);
    } else if (picture == 3) {
      viewer.Press(SDLK_SPACE);
      pausedAt = player.frame();
    } else if (picture == 6) {
      viewer.Press(SDLK_PERIOD);
    } else if (picture == 8) {
      viewer.Press(SDLK_SPACE);
    } else if (player.over() || picture > 100) {
      // Escape makes Run return; the limit of 100 pictures ends the test even if the replay never
      // gets to its end.
      viewer.Press(SDLK_ESCAPE);
    }
  };
  const int opened = viewer.Run();
  // Comes before the skip below, because GTEST_SKIP returns from the test at once.
  engine::Loop::RemoveHook(probe);
  if (opened != 0) GTEST_SKIP() << "no OpenGL window can be opened here";

  EXPECT_EQ(player.frame(), 40) << "the whole replay played";
  ASSERT_GE(framesAfter.size(), 8u);
  EXPECT_EQ(framesAfter[0], 1) << "1x: one frame for each 60th of a second";
  EXPECT_EQ(framesAfter[1] - framesAfter[0], 4) << "4x: four frames a picture";
  EXPECT_EQ(framesAfter[4], pausedAt) << "paused: no frame runs";
  EXPECT_EQ(framesAfter[6], pausedAt + 1) << "'.' steps one frame";
  EXPECT_EQ(framesAfter[7], pausedAt + 1);
  EXPECT_TRUE(viewer.freeCamera());
  // One sample per simulated frame: paused pictures add none, and a 4x picture adds four.
  ASSERT_EQ(seen.size(), 40u);
  for (const glm::vec3& p : seen) EXPECT_EQ(p, glm::vec3(1, 5, -10)) << "the free camera only draws";
  ASSERT_FALSE(drawnFrom.empty());
  // The free camera is switched on only after the first picture has been drawn, so the first
  // sample still has the scene camera's position.
  EXPECT_EQ(drawnFrom.front(), glm::vec3(1, 5, -10)) << "the first picture is the game's camera's";
  EXPECT_NEAR(drawnFrom.back().x, 100, 1e-3) << "later pictures are drawn from the free camera";
  EXPECT_NEAR(drawnFrom.back().z, 100, 1e-3);
}

TEST_F(ReplayViewerTest, ASessionOfSeveralMatchesOpensAtItsLastMatch) {
  engine::WindowBackend window(options_);
  engine::SceneManager::Get().Register("ViewerTest", [](engine::Scene&) {
    engine::GameObject* cam = engine::GameObject::Create("cam");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
  });
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("ViewerTest"));
  Client::Replay replay;
  replay.header.screen = {160, 120};
  replay.outcome = Client::ReplayOutcome{};
  // Longer than frame 700, so the replay is still running when the last match begins.
  replay.outcome->frames = 1000;
  // The last match starts at frame 700, so the fast run has to stop at 699. The first picture gets
  // to 600, the second covers the remaining 99 frames, and the third advances by a single frame at
  // 1x.
  replay.outcome->matches = {{"Level01", 2, 300, "win", {}}, {"Level02", 700, 0, "unfinished", {}}};
  Client::ReplayPlayer player(replay);
  Client::ReplayViewer viewer(window, player);
  std::vector<std::int64_t> framesAfter;
  viewer.afterPicture = [&] {
    framesAfter.push_back(player.frame());
    if (framesAfter.size() == 3) viewer.Press(SDLK_ESCAPE);
  };
  if (viewer.Run() != 0) GTEST_SKIP() << "no OpenGL window can be opened here";
  ASSERT_EQ(framesAfter.size(), 3u);
  EXPECT_EQ(framesAfter[0], 600) << "the first match runs ahead, hundreds of frames a picture";
  EXPECT_EQ(framesAfter[1], 699) << "up to the frame before the last match's level";
  EXPECT_EQ(framesAfter[2], 700) << "then the last match plays at its pace";
}

}  // namespace
