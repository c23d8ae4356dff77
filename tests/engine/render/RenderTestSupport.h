#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/GlWindow.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

namespace enginetest {

// One hidden offscreen GL window and renderer for a whole test program (creating a
// context costs a fifth of a second). Pictures are small to keep software rendering fast.
struct GlHarness {
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  std::unique_ptr<engine::GlWindow> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::string error;

  static GlHarness& Get() {
    static GlHarness h;
    return h;
  }

 private:
  GlHarness() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GlWindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.resizable = false;
    o.vsync = false;
    window = engine::GlWindow::Create(o, error);
    if (!window) return;
    renderer = std::make_unique<engine::Renderer>();
    if (!renderer->Init(error)) renderer.reset();
  }
};

// A fresh scene and default lighting for each picture test, skipped when no GL context
// can be made here.
class PictureTest : public ::testing::Test, public SceneFixture {
 protected:
  void SetUp() override {
    GlHarness& h = GlHarness::Get();
    if (!h.window) GTEST_SKIP() << "no OpenGL context can be made here: " << h.error;
    ASSERT_TRUE(h.renderer) << "the renderer should initialise: " << h.error;
    engine::RenderSettings::Reset();
    ui.Clear();
    h.renderer->SetDrawList(&ui);
    engine::Screen::width = GlHarness::kWidth;
    engine::Screen::height = GlHarness::kHeight;
  }
  void TearDown() override {
    if (GlHarness::Get().renderer) GlHarness::Get().renderer->SetDrawList(nullptr);
    engine::Screen::Reset();
  }

  engine::DrawList2D ui;  // drawn over the scene

  // Draws the current scene and UI and returns the picture; also writes it to
  // test-output/<name>.png in the working directory to look at when a check fails.
  engine::Image Draw(const std::string& name) {
    GlHarness& h = GlHarness::Get();
    h.renderer->Render(GlHarness::kWidth, GlHarness::kHeight);
    engine::Image img = engine::ReadFramebuffer(GlHarness::kWidth, GlHarness::kHeight);
    std::error_code ec;
    std::filesystem::create_directories("test-output", ec);
    std::string ignored;
    engine::WritePng(img, "test-output/" + name + ".png", ignored);
    return img;
  }

  static engine::Camera* MakeCamera(const glm::vec3& position, const glm::vec3& lookAt, float fov = 60) {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(position);
    go->transform()->LookAt(lookAt);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->fieldOfView = fov;
    return cam;
  }

  static float Luma(const engine::Image::Pixel& p) { return 0.299f * p.r + 0.587f * p.g + 0.114f * p.b; }
  static engine::Image::Pixel At(const engine::Image& img, const glm::vec3& screen) {
    return img.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
};

inline std::string Describe(const engine::Image::Pixel& p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

}  // namespace enginetest
