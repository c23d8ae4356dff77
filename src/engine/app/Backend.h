#pragma once
#include <string>

namespace engine {

// What drives the frame loop: a window (SDL2 + OpenGL) or nothing at all (headless).
class Backend {
 public:
  virtual ~Backend() = default;
  // Prepares the backend; on failure fills `error` with one line for the user.
  virtual bool Open(std::string& error) = 0;
  // Polls events and returns the step of the coming frame in seconds; false to quit.
  virtual bool BeginFrame(float& dt) = 0;
  // Shows the frame that was drawn (swap buffers); nothing headless.
  virtual void EndFrame() = 0;
  // Writes the last drawn frame as PNG; false (with `error`) when there is no picture.
  virtual bool SaveScreenshot(const std::string& path, std::string& error) {
    error = "no picture is drawn without a window";
    return false;
  }
  virtual bool IsHeadless() const = 0;
  // Why the backend stopped the run when it could not go on (a window that failed to open
  // after Open returned); empty otherwise.
  virtual std::string Failure() const { return {}; }
};

// Fixed frame time, no window, no GL.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(float frameTime = 1.0f / 60) : frameTime_(frameTime) {}
  bool Open(std::string&) override { return true; }
  bool BeginFrame(float& dt) override {
    dt = frameTime_;
    return !quit_;
  }
  void EndFrame() override {}
  bool IsHeadless() const override { return true; }
  void RequestQuit() { quit_ = true; }

 private:
  float frameTime_;
  bool quit_ = false;
};

}  // namespace engine
