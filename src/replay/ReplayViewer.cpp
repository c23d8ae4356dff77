#include "replay/ReplayViewer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Application.h"
#include "engine/app/WindowBackend.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Transform.h"

namespace Client {
namespace {

constexpr float kMoveSpeed = 12;     // world units per second
constexpr float kTurnDegreesPerPixel = 0.25f;
constexpr int kScriptFramesPerPicture = 8;
constexpr int kMaxFramesPerPicture = 8;  // at 1x; a slower machine falls behind instead
constexpr float kMaxLag = 0.25f;          // seconds of recording the viewer may owe
constexpr int kSkipFramesPerPicture = 600;  // running ahead to the last match

glm::quat LookRotation(float yawDegrees, float pitchDegrees) {
  // The engine's cameras look along +z; yaw turns about +y, pitch tips the view up (+) or down.
  const glm::quat yaw = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  const glm::quat pitch = glm::angleAxis(glm::radians(-pitchDegrees), glm::vec3(1, 0, 0));
  return yaw * pitch;
}

}  // namespace

void ReplayViewer::OnKey(int keycode) {
  switch (keycode) {
    case SDLK_SPACE: paused_ = !paused_; break;
    case SDLK_PERIOD: step_ = paused_; break;
    case SDLK_1: speed_ = 1; break;
    case SDLK_2: speed_ = 2; break;
    case SDLK_4: speed_ = 4; break;
    case SDLK_ESCAPE: quit_ = true; break;
    case SDLK_f: {
      free_ = !free_;
      if (free_) {
        // Start where the game's camera is.
        if (const engine::Camera* camera = engine::Camera::main()) {
          freePosition_ = camera->transform()->position();
          const glm::vec3 f = camera->transform()->forward();
          yaw_ = glm::degrees(std::atan2(f.x, f.z));
          pitch_ = glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
        }
      }
      break;
    }
    default: break;
  }
  UpdateTitle();
}

void ReplayViewer::MoveFreeCamera(float seconds) {
  if (!free_) return;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const glm::quat rotation = LookRotation(yaw_, pitch_);
  const glm::vec3 forward = rotation * glm::vec3(0, 0, 1), right = rotation * glm::vec3(1, 0, 0);
  glm::vec3 move(0);
  if (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) move += forward;
  if (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) move -= forward;
  if (keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) move += right;
  if (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]) move -= right;
  if (keys[SDL_SCANCODE_E]) move.y += 1;
  if (keys[SDL_SCANCODE_Q]) move.y -= 1;
  const float boost = (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT]) ? 3.0f : 1.0f;
  freePosition_ += move * (kMoveSpeed * boost * std::min(seconds, 0.1f));
}

void ReplayViewer::SwapCameraIn() {
  engine::Camera* camera = engine::Camera::main();
  if (!free_ || !camera) return;
  engine::Transform* t = camera->transform();
  savedPosition_ = t->localPosition();
  savedRotation_ = t->localRotation();
  t->SetPositionAndRotation(freePosition_, LookRotation(yaw_, pitch_));
  swapped_ = true;
}

void ReplayViewer::SwapCameraOut() {
  if (!swapped_) return;
  swapped_ = false;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  camera->transform()->SetLocalPosition(savedPosition_);
  camera->transform()->SetLocalRotation(savedRotation_);
}

void ReplayViewer::UpdateTitle() {
  SDL_Window* w = window_.window() ? window_.window()->sdlWindow() : nullptr;
  if (!w) return;
  const std::int64_t last = player_.lastFrame();
  std::string title = fmt::format("Floodtower replay - frame {}", player_.frame());
  if (last >= 0) title += fmt::format(" of {}", last);
  title += player_.over() ? " - over" : paused_ ? " - paused" : fmt::format(" - {}x", speed_);
  if (free_) title += " - free camera";
  SDL_SetWindowTitle(w, title.c_str());
}

// The recorded frames whose time has come: the replay keeps the pace it was recorded at
// (times the speed), whatever the display's rate; a script runs as fast as it can.
int ReplayViewer::FramesDue(float real) {
  if (player_.over()) return 0;
  if (paused_) {
    const int step = step_ ? 1 : 0;
    step_ = false;
    return step;
  }
  if (player_.replay().script) return kScriptFramesPerPicture;
  if (player_.frame() < skipTo_) {
    clock_ = 0;
    return static_cast<int>(std::min<std::int64_t>(kSkipFramesPerPicture, skipTo_ - player_.frame()));
  }
  clock_ = std::min(clock_ + real * static_cast<float>(speed_), kMaxLag);
  int due = 0;
  const float step = std::max(lastDt_, 1e-4f);
  while (clock_ + 1e-6f >= step && due < kMaxFramesPerPicture * speed_) {
    clock_ -= step;
    ++due;
  }
  return due;
}

int ReplayViewer::Run() {
  std::string error;
  if (!window_.Open(error)) {
    engine::Log::Error("{}", error);
    return 1;
  }
  const int keys = window_.AddEventListener([this](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat) OnKey(e.key.keysym.sym);
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_RIGHT) turning_ = true;
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_RIGHT) turning_ = false;
    if (e.type == SDL_MOUSEMOTION && turning_ && free_) {
      yaw_ += e.motion.xrel * kTurnDegreesPerPixel;
      pitch_ = std::clamp(pitch_ - e.motion.yrel * kTurnDegreesPerPixel, -89.0f, 89.0f);
    }
  });
  const int before = engine::Loop::AddHook(engine::LoopPhase::Render, [this] { SwapCameraIn(); },
                                           engine::Renderer::kLoopOrder - 1);
  const int after = engine::Loop::AddHook(engine::LoopPhase::Render, [this] { SwapCameraOut(); },
                                          engine::Renderer::kLoopOrder + 1);
  // A saved session of several matches opens at its last one: the earlier matches run
  // ahead without pictures.
  if (const auto& outcome = player_.replay().outcome; outcome && outcome->matches.size() > 1)
    skipTo_ = outcome->matches.back().startFrame - 1;
  bool announced = false;
  float real = 0;
  UpdateTitle();
  while (!quit_ && engine::Application::StopSignal() == 0 && window_.BeginFrame(real)) {
    MoveFreeCamera(real);
    const int steps = FramesDue(real);
    int ran = 0;
    for (int i = 0; i < steps; ++i) {
      float dt = 0;
      if (!player_.BeginFrame(dt)) break;
      // Only the last frame of a quick step is drawn.
      engine::Loop::renderEnabled = i == steps - 1;
      engine::Loop::RunFrame(dt);
      player_.AfterFrame();
      lastDt_ = dt;
      ++ran;
    }
    engine::Loop::renderEnabled = true;
    if (ran == 0) {
      player_.ApplyScreen();  // the window set its own size; the picture keeps the recorded one
      engine::Loop::RunRenderPhase();
    } else if (ran < steps) {
      engine::Loop::RunRenderPhase();  // the replay ended inside the step: draw its last frame
    }
    window_.EndFrame();
    if (ran > 0 || player_.over()) UpdateTitle();
    if (afterPicture) afterPicture();
    if (player_.over() && player_.replay().script) break;  // a script drives a test: it ends with its run
    if (player_.over() && !announced) {
      announced = true;
      if (!player_.failure().empty()) std::fprintf(stderr, "floodtower: %s\n", player_.failure().c_str());
      std::printf("%s", DescribeOutcome(player_.Outcome()).c_str());
      std::printf("the replay is over: close the window or press Escape\n");
      std::fflush(stdout);
    }
  }
  engine::Loop::RemoveHook(before);
  engine::Loop::RemoveHook(after);
  window_.RemoveEventListener(keys);
  return 0;
}

}  // namespace Client
