#include "engine/render/GlWindow.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/core/StderrCapture.h"
#include "engine/render/GlDriverPreload.h"

namespace engine {
namespace {

constexpr const char* kMesaHint = "install Mesa's OpenGL driver: sudo apt-get install libgl1-mesa-dri";

bool DriverIs(const char* name) {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && SDL_strcasecmp(d, name) == 0;
}

// The game takes no text input, so the compose table of the X input method SDL opens is of
// no use: half a megabyte of the locale's Compose file that libX11 parses a character at a
// time when SDL's video starts (10-25 ms). It is pointed at an empty file, unless the user
// named one. Set before any other thread runs (the game starts no other program).
void SkipComposeTable() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("XCOMPOSEFILE", "/dev/null", 0);
}

// Starts SDL's video; what the display libraries print while SDL probes for a display
// server (a missing Wayland runtime folder, say) goes to the log instead of the terminal.
// Meanwhile Mesa's driver loads on a thread of its own (GlDriverPreload). SDL's first
// subsystem start loads its D-Bus library: the events are started first, so that the video
// start does not wait for the dynamic loader the driver's load holds.
bool InitVideo() {
  SkipComposeTable();
  StderrCapture probing;
  const bool events = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  GlDriverPreload::Start();
  const bool ok = events && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (events) SDL_QuitSubSystem(SDL_INIT_EVENTS);  // the video holds them now
  probing.ReleaseIntoLog("Window| display");
  return ok;
}

// Set while SDL's video started by DisplayAvailable waits for the next window.
bool videoKept = false;

// Ends a video start that DisplayAvailable kept and nobody took over.
void DropKeptVideo() {
  if (!videoKept) return;
  videoKept = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

bool GlWindow::DisplayAvailable(std::string& reason) {
  DropKeptVideo();  // the driver asked for may have changed since
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (DriverIs("dummy")) {
    reason = "no display: SDL_VIDEODRIVER=dummy has no OpenGL (use offscreen to draw without a display)";
    return false;
  }
  // Without a named driver SDL would try X11 and Wayland; say plainly that neither is there
  // instead of letting SDL print its own attempts.
  if ((!driver || !*driver) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    reason = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (SDL_VIDEODRIVER=offscreen draws without one)";
    return false;
  }
  if (!InitVideo()) {
    reason = std::string("no display: ") + SDL_GetError();
    return false;
  }
  const bool any = SDL_GetNumVideoDisplays() > 0;
  if (!any) {
    reason = "no display: SDL found no screen";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  videoKept = any;
  return any;
}

std::unique_ptr<GlWindow> GlWindow::Create(const GlWindowOptions& o, std::string& error) {
  std::unique_ptr<GlWindow> w = Prepare(error);
  if (!w || !w->Open(o, error)) return nullptr;
  return w;
}

std::unique_ptr<GlWindow> GlWindow::Prepare(std::string& error) {
  if (videoKept) {
    videoKept = false;  // this window owns that start now
  } else if (!InitVideo()) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<GlWindow>(new GlWindow);
}

bool GlWindow::Open(const GlWindowOptions& o, std::string& error) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  GlDriverPreload::Wait();  // SDL's GL library loads the same driver
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window_) {
    const std::string why = SDL_GetError();
    // A window with OpenGL fails like this when no GL library or driver can be loaded.
    const bool gl = why.find("GL") != std::string::npos;
    error = (gl ? "no OpenGL 3.3 context (" : "cannot open a window (") + why + ")" + (gl ? std::string("; ") + kMesaHint : "");
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 context (") + SDL_GetError() + "); " + kMesaHint;
    return false;
  }
  if (glVersion() < 33) {
    error = "no OpenGL 3.3 context: the driver offers only " + std::to_string(glVersion() / 10) + "." +
            std::to_string(glVersion() % 10) + " (" + rendererName() + "); " + kMesaHint;
    return false;
  }
  // Vsync paces the frames on a real screen; drivers without it (offscreen) just run free.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  return true;
}

void GlWindow::ReleaseContext() {
  if (window_) SDL_GL_MakeCurrent(window_, nullptr);
}

bool GlWindow::MakeCurrent() { return window_ && context_ && SDL_GL_MakeCurrent(window_, context_) == 0; }

GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlWindow::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 GlWindow::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

bool GlWindow::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void GlWindow::SetFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void GlWindow::Swap() { SDL_GL_SwapWindow(window_); }

int GlWindow::glVersion() const { return epoxy_gl_version(); }

std::string GlWindow::rendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "unknown renderer";
}

}  // namespace engine
