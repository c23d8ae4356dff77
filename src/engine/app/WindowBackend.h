#pragma once
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL_events.h>
#include <glm/glm.hpp>

#include "engine/app/Application.h"
#include "engine/app/Backend.h"
#include "engine/render/GlWindow.h"
#include "engine/render/ResolutionScale.h"

namespace engine {

class Renderer;

struct WindowOptions : GlWindowOptions {
  // > 0: every frame advances exactly this many seconds (screenshots, recordings);
  // otherwise the real time between frames.
  float fixedFrameTime = 0;
  // Hand every SDL event to the input module and draw the UI canvases' draw list.
  bool connectInputAndUi = true;
  // Draw the 3D scene at a lower resolution when frames take longer than the target
  // (ResolutionScale); off: always the window's full resolution. Pictures meant to be the
  // same on every run (screenshots, benchmarks) keep it off.
  bool autoResolution = false;
  // Open only starts the window: its GL context and the renderer's shaders come up on a
  // thread of their own while the first frame's game logic (loading the level) runs; the
  // frame after it waits for them and is the first one drawn. Off: Open returns with the
  // window up.
  bool openInBackground = false;
};

// The frame loop in an SDL2 window with OpenGL 3.3 (Mesa's llvmpipe is enough). Each
// frame it polls SDL's events, hands every one to the event listeners, keeps Screen up to
// date, draws through its Renderer in LoopPhase::Render (order Renderer::kLoopOrder) and
// swaps. F11 and Alt+Enter toggle borderless fullscreen; closing the window quits.
//
// With openInBackground, the first frame runs without a window (no events, no picture; Screen
// has the asked size) while a thread makes the window, the context and the shaders; that
// thread touches only SDL's video, GL and the renderer, which the game logic never does. The
// second frame's game logic runs still without the window; its Render phase paints the
// picture's sprites and glyphs (PaintAhead), then takes the context over and draws. Failing
// to open then ends the run with the reason in Failure().
//
// When the first scene picture is shown, the memory only the start-up needed is given back
// (ReleaseStartupMemory).
//
// At most two frames are in flight: after each swap it waits until the frame before the
// one just swapped is drawn (a fence per frame), so the driver never queues frames up.
//
// Wiring: Open connects Input::HandleEvent as the first event listener and gives the
// renderer UiSystem::DrawList() (unless options.connectInputAndUi is off). Anything else
// that wants raw SDL events adds a listener. Mouse coordinates in SDL events are window
// coordinates: times Screen::pixelScale they are the drawable pixels of DrawList2D and
// cameras (Input does that already).
class WindowBackend : public Backend {
 public:
  using EventListener = std::function<void(const SDL_Event&)>;

  explicit WindowBackend(WindowOptions options = {});
  ~WindowBackend() override;

  // Whether a window can be opened here; false with a one-line reason starting
  // "no display" (then run headless).
  static bool CheckDisplay(std::string& reason);

  bool Open(std::string& error) override;
  bool BeginFrame(float& dt) override;
  void EndFrame() override;
  // Draws the current state once more and writes it as PNG (the picture of the last
  // frame: drawing changes no state).
  bool SaveScreenshot(const std::string& path, std::string& error) override;
  bool IsHeadless() const override { return false; }
  std::string Failure() const override { return failure_; }
  // Waits for a window opened in the background and takes it over on this thread (at once
  // when it is up already); false with the reason when it did not open.
  bool FinishOpening(std::string& error);

  // Listeners see every SDL event, in the order they were added. Returns an id.
  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

  glm::ivec2 drawableSize() const;  // pixels
  glm::ivec2 windowSize() const;    // window coordinates
  float pixelScale() const;         // drawable pixels per window coordinate
  bool fullscreen() const;
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
  // Ends the run after the current frame (as closing the window does).
  void RequestQuit() { quit_ = true; }
  // Whether a frame has been drawn and swapped to the window.
  bool firstFrameDrawn() const { return firstFrameDrawn_; }

  // Null until the window is open (FinishOpening, or the second frame of one opened in the
  // background).
  Renderer* renderer() const { return opening() ? nullptr : renderer_.get(); }
  // The automatic resolution scale of the 3D scene (SetEnabled turns it on or off).
  ResolutionScale& resolutionScale() { return resolutionScale_; }
  GlWindow* window() const { return opening() ? nullptr : window_.get(); }

 private:
  // What the opening thread hands over: whether it worked and why not.
  struct Opening {
    std::thread thread;
    bool ok = false;
    std::string error;
  };

  void HandleEvent(const SDL_Event& e);
  void UpdateScreen();
  void RenderFrame();
  bool OpenWindowAndRenderer(std::string& error);
  void StartDrawing();
  bool opening() const { return opening_ != nullptr; }

  WindowOptions options_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<std::pair<int, EventListener>> listeners_;
  int nextListenerId_ = 1;
  int renderHook_ = 0;
  void WaitForFramesInFlight();

  std::unique_ptr<Opening> opening_;
  std::string failure_;
  bool quit_ = false;
  bool firstFrameDrawn_ = false;
  bool firstSceneShown_ = false;
  int openingFrames_ = 0;  // frames begun while the window was opening (1 or 2)
  uint64_t lastCounter_ = 0;
  ResolutionScale resolutionScale_;
  void* fences_[2] = {nullptr, nullptr};  // GLsync of the last two swapped frames, oldest first
};

// Runs `app` for `frames` frames and writes the last one to `path` (checked first, so a
// path that cannot be written fails before any frame). Returns the process exit code.
int RunAndSaveScreenshot(Application& app, int frames, const std::string& path);

}  // namespace engine
