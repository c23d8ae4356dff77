#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace engine {

struct GlWindowOptions {
  std::string title = "Floodtower";
  int width = 1280;   // window coordinates (high-DPI screens give more drawable pixels)
  int height = 720;
  bool resizable = true;
  bool highDpi = true;
  bool fullscreen = false;  // borderless desktop fullscreen
  bool hidden = false;      // no visible window (tests and benchmarks)
  bool vsync = true;
};

// An SDL window with an OpenGL 3.3 core context made current on this thread (through
// libepoxy). Under SDL_VIDEODRIVER=offscreen it renders without any display.
//
// In two steps, so the window and its context can come up on another thread: Prepare starts
// SDL's video on the calling (main) thread, Open makes the window and the context on any one
// thread (it touches nothing but SDL's video and GL), ReleaseContext lets go of the context
// there and MakeCurrent takes it on the thread that draws.
class GlWindow {
 public:
  // Null with one line for the user in `error` when the window or the context fails.
  static std::unique_ptr<GlWindow> Create(const GlWindowOptions& options, std::string& error);
  // The first step: SDL's video, without a window yet; null with `error` when it fails.
  static std::unique_ptr<GlWindow> Prepare(std::string& error);
  // The second step: the window and its context, current on the calling thread. False with
  // one line for the user in `error`.
  bool Open(const GlWindowOptions& options, std::string& error);
  void ReleaseContext();
  bool MakeCurrent();
  // Whether SDL can open a window here; false with the reason (starting "no display").
  // When there is one, SDL's video stays up for the next window (starting it again costs
  // tens of milliseconds); the next Prepare takes it over.
  static bool DisplayAvailable(std::string& reason);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  glm::ivec2 drawableSize() const;  // pixels GL draws into
  glm::ivec2 windowSize() const;    // window coordinates (mouse events use these)
  bool fullscreen() const;
  void SetFullscreen(bool on);
  void Swap();
  // The GL version as major * 10 + minor (33 for 3.3) and the driver's renderer name.
  int glVersion() const;
  std::string rendererName() const;

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
