// Frame time of the renderer on a level-sized scene at 1280x720: six stages with stair
// bridges, 600 free blocks, six runners carrying stacks with name labels, the water, a
// particle effect and the game's HUD. Meant for Mesa's software rasteriser (the offscreen
// SDL driver); LP_NUM_THREADS defaults to 2 here, as on a modest machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlWindow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;
using engine::PrimitiveType;

constexpr int kWidth = 1280, kHeight = 720;

GameObject* Shape(PrimitiveType type, const glm::vec3& pos, const glm::vec3& scale, const engine::MaterialPtr& m,
                  engine::Transform* parent = nullptr) {
  GameObject* go = GameObject::Create("shape", parent);
  go->transform()->SetPosition(pos);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshRenderer>(type, m);
  return go;
}

// A runner: capsule body (slot 1, its colour) and a round head (slot 0).
std::shared_ptr<const engine::Mesh> RunnerMesh() {
  engine::MeshBuilder b;
  b.Append(engine::Meshes::Sphere(0.32f, 16, 10), glm::translate(glm::mat4(1), {0, 1.55f, 0}), 0);
  b.Append(engine::Meshes::Capsule(0.35f, 1.3f, 14, 4), glm::translate(glm::mat4(1), {0, 0.65f, 0}), 1);
  return std::make_shared<const engine::Mesh>(b.Build("runner"));
}

void BuildLevel() {
  engine::SceneManager::Get().Reset();
  engine::Random::Seed(7);
  const auto stageMat = Material::Create("stage", engine::Rgb255(236, 226, 206));
  const auto wallMat = Material::Create("wall", engine::Rgb255(180, 196, 214));
  const auto skin = Material::Create("skin", engine::Rgb255(255, 214, 180));
  std::vector<engine::MaterialPtr> colours;
  for (const auto& c : {engine::Rgb255(255, 90, 80), engine::Rgb255(80, 170, 255), engine::Rgb255(120, 210, 90),
                        engine::Rgb255(255, 200, 60), engine::Rgb255(190, 110, 240), engine::Rgb255(255, 140, 200)})
    colours.push_back(Material::Create("runner", c));

  const auto blockMesh = std::make_shared<const engine::Mesh>(engine::Meshes::RoundedBox({0.8f, 0.3f, 0.5f}, 0.05f, 1));
  // Six stages climbing away from the camera, each with a back wall and a stair bridge.
  for (int s = 0; s < 6; ++s) {
    const glm::vec3 base(0, s * 3.0f, s * 16.0f);
    Shape(PrimitiveType::Box, base + glm::vec3(0, -0.5f, 0), {16, 1, 14}, stageMat);
    Shape(PrimitiveType::Box, base + glm::vec3(0, 1.5f, 7.2f), {16, 4, 0.4f}, wallMat);
    for (int step = 0; step < 10; ++step)
      Shape(PrimitiveType::Box, base + glm::vec3(5, 0.15f + step * 0.3f, 7.5f + step * 0.3f), {1.2f, 0.3f, 0.3f},
            wallMat);
    // 100 free blocks per stage in the runners' colours, bevelled like the game's.
    for (int i = 0; i < 100; ++i) {
      const glm::vec3 p = base + glm::vec3(engine::Random::Range(-7.0f, 7.0f), 0.15f, engine::Random::Range(-6.0f, 6.0f));
      GameObject* block = Shape(PrimitiveType::Box, p, glm::vec3(1), colours[i % colours.size()]);
      block->GetComponent<MeshRenderer>()->mesh = blockMesh;
      block->transform()->SetEulerAngles({0, engine::Random::Range(0.0f, 360.0f), 0});
    }
  }
  // Six runners on the first stage, each with a stack of carried blocks and a name label.
  const auto mesh = RunnerMesh();
  for (int r = 0; r < 6; ++r) {
    GameObject* runner = GameObject::Create("runner");
    runner->transform()->SetPosition({-5 + r * 2.0f, 0, -2 + (r % 2) * 2.0f});
    auto* body = runner->AddComponent<MeshRenderer>(mesh);
    body->sharedMaterials = {skin, colours[r]};
    for (int k = 0; k < 5; ++k)
      Shape(PrimitiveType::Box, runner->transform()->position() + glm::vec3(0, 0.15f + 0.3f * k, -0.45f), glm::vec3(1),
            colours[r])->GetComponent<MeshRenderer>()->mesh = blockMesh;
    GameObject* name = GameObject::Create("nickname", runner->transform());
    name->transform()->SetLocalPosition({0, 2.3f, 0});
    name->AddComponent<engine::TextLabel>("Runner " + std::to_string(r + 1))->fontSize = 0.45f;
  }
  GameObject* crown = Shape(PrimitiveType::Cone, {0, 15.6f, 80}, {1, 1, 1}, Material::Create("crown", engine::Rgb255(255, 210, 40)));
  crown->GetComponent<MeshRenderer>()->material().emission = {0.3f, 0.25f, 0};

  GameObject* water = GameObject::Create("water");
  water->transform()->SetPosition({0, -0.6f, 30});
  water->AddComponent<engine::WaterSurface>()->size = {120, 140};

  GameObject* fx = GameObject::Create("fx");
  fx->transform()->SetPosition({0, 0.2f, 2});
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  ps->looping = true;
  ps->rateOverTime = 40;
  ps->startLifetime = 1.5f;
  ps->startColor = {1, 1, 0.6f, 0.8f};
  ps->Play();

  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0, 9, -13});
  cam->transform()->LookAt(glm::vec3(0, 1.5f, 4));
  cam->AddComponent<engine::Camera>();

  // The race HUD: coin counter, level label, settings button, progress bar.
  GameObject* canvas = engine::CreateUiCanvas("canvas", {1080, 1920}, false);
  engine::CreateUiButton("settings", canvas->transform(), {0.08f, 0.05f}, {120, 120}, {0, 0}, {1, 1, 1, 0.9f}, "II", 60);
  GameObject* coins = engine::CreateUiElement("coins", canvas->transform(), {0.85f, 0.05f}, {260, 100});
  engine::AddUiImage(coins, {0, 0, 0, 0.35f}, 50);
  engine::CreateUiLabel("coinLabel", coins->transform(), {0.5f, 0.5f}, {240, 90}, {0, 0}, "1250", 56);
  engine::CreateUiLabel("level", canvas->transform(), {0.5f, 0.05f}, {500, 100}, {0, 0}, "LEVEL 12", 64);
  GameObject* bar = engine::CreateUiElement("progress", canvas->transform(), {0.5f, 0.12f}, {700, 36});
  engine::AddUiImage(bar, {1, 1, 1, 0.5f}, 18);
  for (int i = 0; i < 6; ++i)
    engine::AddUiImage(engine::CreateUiElement("dot", bar->transform(), {i / 5.0f, 0.5f}, {40, 40}), {1, 0.8f, 0.2f, 1},
                       20);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Context {
  std::unique_ptr<engine::GlWindow> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::string error;
  Context() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    engine::GlWindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.vsync = false;
    window = engine::GlWindow::Create(o, error);
    if (!window) return;
    renderer = std::make_unique<engine::Renderer>();
    if (!renderer->Init(error)) renderer.reset();
  }
};

void RenderLevel(benchmark::State& state, bool shadows) {
  static Context ctx;
  if (!ctx.renderer) {
    state.SkipWithError(("no OpenGL context: " + ctx.error).c_str());
    return;
  }
  BuildLevel();
  engine::Screen::width = kWidth;
  engine::Screen::height = kHeight;
  engine::RenderSettings::Reset();
  if (!shadows) engine::RenderSettings::Current().shadowDistance = 0;
  engine::DrawList2D hud;
  engine::UiSystem::BuildDrawList(hud);
  ctx.renderer->SetDrawList(&hud);
  for (int i = 0; i < 5; ++i) {  // shaders and glyphs warm up
    ctx.renderer->Render(kWidth, kHeight);
    ctx.window->Swap();
  }
  // A frame: advance the particles, draw, show, and wait until its pixels are done (the
  // median of these is the frame time). `submit_ms` is the main thread's share before the
  // wait. Then the same frames back to back without waiting, as the game loop runs them
  // (the rasteriser threads then overlap the next frame's work): `pipelined_ms` is the
  // mean frame time of that run.
  std::vector<double> ms, submit;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine::ParticleSystem::SimulateAll(1.0f / 60);
    ctx.renderer->Render(kWidth, kHeight);
    submit.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ctx.window->Swap();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const int pipelinedFrames = static_cast<int>(ms.size());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < pipelinedFrames; ++i) {
    engine::ParticleSystem::SimulateAll(1.0f / 60);
    ctx.renderer->Render(kWidth, kHeight);
    ctx.window->Swap();
  }
  glFinish();
  const double pipelined =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      std::max(1, pipelinedFrames);
  // FLOODTOWER_BENCH_PICTURE=file.png keeps a picture of the scene to look at.
  if (const char* picture = std::getenv("FLOODTOWER_BENCH_PICTURE"); picture && shadows) {
    ctx.renderer->Render(kWidth, kHeight);
    std::string error;
    engine::WritePng(engine::ReadFramebuffer(kWidth, kHeight), picture, error);
  }
  const auto& stats = ctx.renderer->stats();
  state.counters["median_ms"] = Median(ms);
  state.counters["submit_ms"] = Median(submit);
  state.counters["pipelined_ms"] = pipelined;
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["instances"] = stats.meshInstances;
  state.counters["ui_items"] = static_cast<double>(hud.items.size());
  ctx.renderer->SetDrawList(nullptr);
  engine::SceneManager::Get().Reset();
}

void BM_RenderLevelFrame(benchmark::State& state) { RenderLevel(state, true); }
void BM_RenderLevelFrameNoShadows(benchmark::State& state) { RenderLevel(state, false); }
BENCHMARK(BM_RenderLevelFrame)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLevelFrameNoShadows)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
