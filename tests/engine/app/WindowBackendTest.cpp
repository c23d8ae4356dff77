/*
 * Runs the window backend and the application's frame loop with a real OpenGL window, by default
 * on SDL's offscreen driver, and judges them by screenshot pixels, exit codes, log lines and the
 * values left in Screen and Input. Some tests hand a backend to an Application and let it run a
 * few frames; others open a backend themselves and step it with BeginFrame, pushing SDL events in
 * between. Screen, Input and UiSystem are static state, so the fixture resets them after each
 * test. The last test needs no window and checks the display test alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <stb_image.h>

#include "engine/app/Application.h"
#include "engine/app/WindowBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "support/ScopedEnv.h"

using engine::GameObject;
using engine::WindowBackend;

namespace {

class WindowBackendTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  void SetUp() override {
    // The final 0 leaves a driver that is already set in the environment as it is, so the tests
    // can be run on another driver from outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    options_.width = 160;
    options_.height = 120;
    options_.hidden = true;
    options_.vsync = false;
    // Frames get the same time step however fast the machine is;
    // ListenersSeeEveryEventAndQuitEndsTheRun reads this value back.
    options_.fixedFrameTime = 1.0f / 60;
    // Opening once tells whether a GL context can be made here at all.
    auto probe = std::make_unique<WindowBackend>(options_);
    // The probe is destroyed when SetUp returns, so its backend is gone before the test body
    // creates its own.
    std::string error;
    if (!probe->Open(error)) GTEST_SKIP() << "no OpenGL window can be opened here: " << error;
  }
  void TearDown() override {
    engine::Screen::Reset();
    engine::Input::Reset();
    engine::UiSystem::Reset();
  }

  // A camera looking at an orange box that fills the middle of the picture.
  static void BuildScene() {
    GameObject* cam = GameObject::Create("cam");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -3});
    cam->AddComponent<engine::Camera>();
    GameObject* box = GameObject::Create("box");
    // Unlit keeps lighting out of the result, so pixels can be compared with the material's
    // colour: 1, 0.5, 0 comes out as about 255, 128, 0.
    box->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box,
                                            engine::Material::Create("orange", {1, 0.5f, 0, 1}))->material().unlit = true;
  }

  std::filesystem::path TempFile(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "floodtower-window-test";
    // The folder is created first, so a screenshot can't fail merely because its folder isn't
    // there yet.
    std::filesystem::create_directories(dir);
    return dir / name;
  }

  engine::WindowOptions options_;
};

TEST_F(WindowBackendTest, RunsFramesAndWritesTheLastOneAsPng) {
  BuildScene();
  engine::Application app(std::make_unique<WindowBackend>(options_));
  const auto path = TempFile("shot.png");
  // A picture left by an earlier run would otherwise be read below as if this run had written it.
  std::filesystem::remove(path);
  ASSERT_EQ(engine::RunAndSaveScreenshot(app, 3, path.string()), 0) << "three frames and a screenshot should succeed";
  EXPECT_EQ(engine::Time::frameCount, 3) << "exactly three frames should run";

  int w = 0, h = 0, n = 0;
  // Four channels are asked for whatever the file holds, so a pixel takes four bytes in the
  // offsets below; `n` receives the file's own channel count. The pixels are stb_image's
  // allocation and go back through stbi_image_free.
  std::unique_ptr<unsigned char, void (*)(void*)> png(stbi_load(path.c_str(), &w, &h, &n, 4), stbi_image_free);
  ASSERT_TRUE(png) << "the screenshot should be a readable PNG";
  EXPECT_EQ(w, 160) << "the picture should have the window's drawable width";
  EXPECT_EQ(h, 120) << "the picture should have the window's drawable height";
  // Row 60, column 80 is the middle of 160 by 120: (60 * 160 + 80) * 4 = byte 38720.
  const unsigned char* centre = png.get() + (60 * w + 80) * 4;
  EXPECT_GT(centre[0], 240) << "the middle should show the orange box (red)";
  EXPECT_NEAR(centre[1], 128, 8) << "the middle should show the orange box (green)";
  EXPECT_LT(centre[2], 10) << "the middle should show the orange box (blue)";
  EXPECT_EQ(centre[3], 255) << "screenshots are opaque";
  // OpenGL counts rows from the bottom and a PNG from the top, so row 1 here must come from just
  // under the picture's upper edge.
  const unsigned char* top = png.get() + (1 * w + 80) * 4;
  EXPECT_GT(top[2], top[0]) << "the top row should show the blue sky (rows not flipped)";
}

// Opened in the background, the first frame runs while the window comes up (no renderer to
// draw with, the asked size on Screen); the second one takes the window over and is drawn.
TEST_F(WindowBackendTest, OpenedInTheBackgroundTheFirstFrameRunsWhileTheWindowComesUp) {
  BuildScene();
  options_.openInBackground = true;
  auto backend = std::make_unique<WindowBackend>(options_);
  // The Application takes ownership of the backend, so this plain pointer is valid for as long as
  // `app` lives. The tests below that keep a `window` pointer rely on the same.
  WindowBackend* window = backend.get();
  std::string error;
  // With openInBackground, true doesn't mean that a window is ready: the renderer is still null on
  // the next line. A failure of the opening itself shows up later, during the run.
  ASSERT_TRUE(window->Open(error)) << error;
  EXPECT_EQ(window->renderer(), nullptr) << "nothing draws before the window is taken over";
  EXPECT_EQ(engine::Screen::width, 160) << "Screen has the asked size meanwhile";
  engine::Application app(std::move(backend));
  std::vector<std::string> frames;
  // Called once after each frame, so three frames leave three entries. The renderer is asked for
  // anew each time because it changes from null to a real one during the run; hadCamera then tells
  // a drawn scene from a frame without a camera.
  app.afterFrame = [&] {
    const engine::Renderer* r = window->renderer();
    frames.push_back(!r ? "no window" : r->stats().hadCamera ? "drawn" : "not drawn");
  };
  const auto path = TempFile("background.png");
  ASSERT_EQ(engine::RunAndSaveScreenshot(app, 3, path.string()), 0);
  EXPECT_EQ(frames, (std::vector<std::string>{"no window", "drawn", "drawn"}));
  int w = 0, h = 0, n = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> png(stbi_load(path.c_str(), &w, &h, &n, 4), stbi_image_free);
  ASSERT_TRUE(png);
  EXPECT_GT(png.get()[(60 * w + 80) * 4], 240) << "the box is drawn as with a window opened at once";
}

// A window that fails on its thread ends the run after the first frame, with the reason.
TEST_F(WindowBackendTest, AWindowThatFailsToOpenInTheBackgroundEndsTheRunWithTheReason) {
  // Declared before `app`, so it is destroyed after it: the driver name holds for the whole run
  // and for the closing down of the application.
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");  // SDL's video starts, but it has no OpenGL
  options_.openInBackground = true;
  engine::Application app(std::make_unique<WindowBackend>(options_));
  engine::LogCapture log;
  EXPECT_EQ(app.Run({}), 1) << "a failed window is a failed run";
  EXPECT_EQ(engine::Time::frameCount, 2) << "only the frames that ran while it was opening (the second one's "
                                             "game logic runs before it waits for the window)";
  // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
  // "begins with".
  EXPECT_EQ(app.backend().Failure().rfind("no OpenGL 3.3 context", 0), 0u) << app.backend().Failure();
  EXPECT_TRUE(log.Contains("no OpenGL 3.3 context")) << "and the log says why";
}

TEST_F(WindowBackendTest, UiCanvasIsDrawnOverTheSceneAndMouseEventsReachInput) {
  BuildScene();
  // A green panel over the left half of a canvas the size of the window.
  GameObject* canvas = engine::CreateUiCanvas("ui", {160, 120}, false);
  // A panel 80 wide and 120 high around (40, 60) reaches from column 0 to column 80, half of the
  // 160.
  GameObject* panel = engine::CreateUiElement("panel", canvas->transform(), {0, 0}, {80, 120}, {40, 60});
  engine::AddUiImage(panel, {0, 1, 0, 1});
  auto backend = std::make_unique<WindowBackend>(options_);
  WindowBackend* window = backend.get();
  engine::Application app(std::move(backend));
  int frame = 0;
  app.afterFrame = [&] {
    // The event is pushed once, after the first frame, and is picked up from SDL's queue in the
    // second. That is why the run below has two frames.
    if (++frame != 1) return;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 30;
    move.motion.y = 40;
    SDL_PushEvent(&move);
  };
  engine::AppOptions o;
  o.maxFrames = 2;
  ASSERT_EQ(app.Run(o), 0);
  // SDL reports the mouse in window units while Input holds drawable pixels: at a pixel scale of 1
  // this is (30, 40), at 2 it would be (60, 80).
  EXPECT_EQ(engine::Input::pointerPosition(), glm::vec2(30, 40) * engine::Screen::pixelScale)
      << "a mouse event should reach the input module in screen pixels";
  const auto path = TempFile("ui.png");
  std::string error;
  // The run is over, but `app` still owns the backend, so the last picture can still be read from
  // it.
  ASSERT_TRUE(window->SaveScreenshot(path.string(), error)) << error;
  int w = 0, h = 0, n = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> png(stbi_load(path.c_str(), &w, &h, &n, 4), stbi_image_free);
  ASSERT_TRUE(png);
  // Column 20 lies under the panel. Column 100 is right of the panel's edge at 80 and still on the
  // box, which surrounds the middle of the picture.
  const unsigned char* left = png.get() + (60 * w + 20) * 4;
  const unsigned char* middle = png.get() + (60 * w + 100) * 4;
  EXPECT_TRUE(left[1] > 240 && left[0] < 10) << "the UI panel should cover the left part in green";
  EXPECT_GT(middle[0], 200) << "the scene's orange box should show where the UI leaves room";
}

TEST_F(WindowBackendTest, UnwritableScreenshotPathFailsWithOneLineBeforeAnyFrame) {
  engine::Application app(std::make_unique<WindowBackend>(options_));
  int frames = 0;
  app.afterFrame = [&] { ++frames; };
  // Capture starts after the application is built, so the single line counted below comes from
  // RunAndSaveScreenshot.
  engine::LogCapture log;
  const std::string path = "/nonexistent-folder-for-floodtower/shot.png";
  // Several frames are asked for, so a check of the path that came after rendering would show up
  // in the counter.
  EXPECT_EQ(engine::RunAndSaveScreenshot(app, 5, path), 1) << "an unwritable path should give a failing exit code";
  EXPECT_EQ(frames, 0) << "the path should be checked before rendering";
  ASSERT_EQ(log.Lines().size(), 1u) << "one line should explain the failure";
  EXPECT_NE(log.Lines()[0].find(path), std::string::npos) << "the line should name the path: " << log.Lines()[0];
}

TEST_F(WindowBackendTest, ScreenshotAfterTheRunCanStillFailCleanly) {
  auto backend = std::make_unique<WindowBackend>(options_);
  WindowBackend* window = backend.get();
  engine::Application app(std::move(backend));
  engine::AppOptions o;
  o.maxFrames = 1;
  ASSERT_EQ(app.Run(o), 0);
  std::string error;
  // The run has already succeeded here, so the failure is reported by the return value and `error`
  // and not by an exit code.
  EXPECT_FALSE(window->SaveScreenshot("/nonexistent-folder-for-floodtower/x.png", error)) << "writing should fail";
  EXPECT_NE(error.find("cannot write the screenshot"), std::string::npos) << error;
}

TEST_F(WindowBackendTest, ListenersSeeEveryEventAndQuitEndsTheRun) {
  WindowBackend backend(options_);
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  std::vector<Uint32> seen;
  // The listener writes to `seen`, which is destroyed before `backend` because it is declared
  // later. The id is what takes the listener out again further down, while `seen` still exists.
  const int id = backend.AddEventListener([&](const SDL_Event& e) { seen.push_back(e.type); });
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  SDL_PushEvent(&user);
  float dt = 0;
  // BeginFrame is the step that empties SDL's queue: it passes events to the listeners, fills in
  // `dt`, and returns false once the run should end. A pushed event has no effect before it.
  EXPECT_TRUE(backend.BeginFrame(dt)) << "a user event should not end the run";
  EXPECT_FLOAT_EQ(dt, 1.0f / 60) << "a fixed frame time should be handed out as it is";
  // The list is searched and not compared as a whole, since SDL may queue events of its own, such
  // as those of a new window.
  EXPECT_NE(std::find(seen.begin(), seen.end(), SDL_USEREVENT), seen.end()) << "the listener should get the event";
  backend.RemoveEventListener(id);
  seen.clear();
  SDL_PushEvent(&user);
  backend.BeginFrame(dt);
  EXPECT_TRUE(seen.empty()) << "a removed listener should get nothing";
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(backend.BeginFrame(dt)) << "closing the window should end the run";
}

TEST_F(WindowBackendTest, ScreenFollowsTheDrawableSize) {
  WindowBackend backend(options_);
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  EXPECT_EQ(engine::Screen::width, backend.drawableSize().x) << "Screen should hold the drawable width";
  EXPECT_EQ(engine::Screen::height, backend.drawableSize().y) << "Screen should hold the drawable height";
  SDL_SetWindowSize(backend.window()->sdlWindow(), 200, 100);
  float dt = 0;
  backend.BeginFrame(dt);
  EXPECT_EQ(engine::Screen::width, backend.drawableSize().x) << "a resize should reach Screen by the next frame";
  // The comparison with drawableSize holds at any pixel scale; the plain 200 also needs one
  // drawable pixel per window unit.
  EXPECT_EQ(engine::Screen::width, 200) << "the offscreen window should take its new size";
}

TEST_F(WindowBackendTest, F11AndAltEnterToggleFullscreen) {
  WindowBackend backend(options_);
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  // Pushes a key press without a release. The event starts zeroed, so its repeat count is 0 and it
  // reads as a fresh press. Each press needs a BeginFrame after it to be handled.
  auto press = [](SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  float dt = 0;
  // The starting state is read and not assumed; the checks are about changes from it, whichever
  // mode the window opens in.
  const bool before = backend.fullscreen();
  press(SDLK_F11, KMOD_NONE);
  backend.BeginFrame(dt);
  EXPECT_NE(backend.fullscreen(), before) << "F11 should toggle fullscreen";
  press(SDLK_RETURN, KMOD_LALT);
  backend.BeginFrame(dt);
  EXPECT_EQ(backend.fullscreen(), before) << "Alt+Enter should toggle it back";
  press(SDLK_RETURN, KMOD_NONE);
  backend.BeginFrame(dt);
  EXPECT_EQ(backend.fullscreen(), before) << "Enter alone should not toggle fullscreen";
}

// A plain TEST without the fixture: CheckDisplay is static and needs no open window, and the
// fixture's SetUp would set a driver and could skip the test where no window can be opened.
TEST(WindowDisplayTest, NoDisplayIsReportedInOneLine) {
  // A null pointer stands for a variable that isn't set.
  struct Case {
    const char* driver;
    const char* display;
    bool available;
  };
  const Case cases[] = {
      {"dummy", nullptr, false},    // SDL's dummy driver has no OpenGL
      {nullptr, nullptr, false},    // no driver named and no X11 or Wayland display
      {"offscreen", nullptr, true}, // the offscreen driver needs no display
  };
  for (const Case& c : cases) {
    // These live for one round of the loop, so a case's settings are undone before the next.
    // WAYLAND_DISPLAY is cleared in each round, so the desktop the tests run on can't supply a
    // display where the table says there is none.
    ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    std::string reason;
    EXPECT_EQ(WindowBackend::CheckDisplay(reason), c.available) << "driver " << (c.driver ? c.driver : "(none)");
    if (!c.available) {
      EXPECT_EQ(reason.rfind("no display", 0), 0u) << "the reason should start with \"no display\": " << reason;
      EXPECT_EQ(reason.find('\n'), std::string::npos) << "the reason should be one line";
    }
  }
}

}  // namespace
