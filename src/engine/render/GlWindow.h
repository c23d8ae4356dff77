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
class GlWindow {
 public:
  // Null with one line for the user in `error` when the window or the context fails.
  static std::unique_ptr<GlWindow> Create(const GlWindowOptions& options, std::string& error);
  // Whether SDL can open a window here; false with the reason (starting "no display").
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
