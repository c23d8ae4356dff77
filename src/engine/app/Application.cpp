/*
 * Drives a backend frame by frame: BeginFrame supplies the step, Loop::RunFrame runs it, EndFrame
 * closes it, then the limits are checked. Quit and a first signal only set file-level flags, read
 * between frames. Run clears the quit flag on entry but not the signal, so an earlier signal lets
 * no frame run.
 */
#include "engine/app/Application.h"

#include <signal.h>

#include <csignal>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Loop.h"

namespace engine {
namespace {
bool quitRequested = false;
Application* current = nullptr;
volatile std::sig_atomic_t stopSignal = 0;

void OnTerminationSignal(int signal) {
  if (stopSignal != 0) {  // asked twice: do not wait for the frame any more
    // The signal stays blocked while its handler runs, so the raised one arrives on return and
    // meets the default action.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  stopSignal = signal;
}
}  // namespace

void Application::QuitOnTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int Application::StopSignal() { return stopSignal; }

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
  while (!quitRequested && stopSignal == 0 && backend_->BeginFrame(dt)) {
    Loop::RunFrame(dt);
    backend_->EndFrame();
    ++frames;
    if (afterFrame) afterFrame();
    // Checked after the frame, so maxFrames = 0 still runs one: 1 >= 0 breaks.
    if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
    if (options.maxSeconds >= 0 && Time::time >= options.maxSeconds) break;
  }
  if (stopSignal != 0) Log::Info("Game| stopping on signal {}", static_cast<int>(stopSignal));
  current = nullptr;
  // BeginFrame returns false for a plain quit and a breakdown alike; Failure tells them apart.
  if (const std::string failure = backend_->Failure(); !failure.empty()) {
    Log::Error("{}", failure);
    return 1;
  }
  if (!options.screenshotPath.empty() && !backend_->SaveScreenshot(options.screenshotPath, error)) {
    Log::Error("{}", error);
    return 1;
  }
  return 0;
}

}  // namespace engine
