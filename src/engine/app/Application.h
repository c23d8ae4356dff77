#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/app/Backend.h"

namespace engine {

struct AppOptions {
  float maxSeconds = -1;      // stop after this much game time (< 0: run until quit)
  int maxFrames = -1;         // stop after this many frames (< 0: no limit)
  std::string screenshotPath; // save the last frame here when the run ends
};

// Runs the frame loop over a backend until it quits, a limit is reached or `Quit` is called.
class Application {
 public:
  explicit Application(std::unique_ptr<Backend> backend);
  // Returns the process exit code: 0, or 1 when the backend or the screenshot failed.
  int Run(const AppOptions& options);
  // Ends the run after the current frame.
  static void Quit();
  // From now on SIGINT and SIGTERM end the run after the current frame, as closing the
  // window does, so that what follows Run (saving, clean-up) still happens. A second
  // signal ends the process at once.
  static void QuitOnTerminationSignals();
  // The signal that ended the last run, or 0.
  static int StopSignal();
  // Called after every frame (the autoplay bot and tools hook in here).
  std::function<void()> afterFrame;
  Backend& backend() { return *backend_; }
  static Application* Current();

 private:
  std::unique_ptr<Backend> backend_;
};

}  // namespace engine
