#include "engine/app/Application.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Loop.h"

namespace engine {
namespace {
bool quitRequested = false;
Application* current = nullptr;
}  // namespace

Application::Application(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

void Application::Quit() { quitRequested = true; }

Application* Application::Current() { return current; }

int Application::Run(const AppOptions& options) {
  std::string error;
  if (!backend_->Open(error)) {
    Log::Error("{}", error);
    return 1;
  }
  current = this;
  quitRequested = false;
  int frames = 0;
  float dt = 0;
  while (!quitRequested && backend_->BeginFrame(dt)) {
    Loop::RunFrame(dt);
    backend_->EndFrame();
    ++frames;
    if (afterFrame) afterFrame();
    if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
    if (options.maxSeconds >= 0 && Time::time >= options.maxSeconds) break;
  }
  current = nullptr;
  if (!options.screenshotPath.empty() && !backend_->SaveScreenshot(options.screenshotPath, error)) {
    Log::Error("{}", error);
    return 1;
  }
  return 0;
}

}  // namespace engine
