#include "engine/render/GlWindow.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/core/StderrCapture.h"

namespace engine {
namespace {

constexpr const char* kMesaHint = "install Mesa's OpenGL driver: sudo apt-get install libgl1-mesa-dri";

bool DriverIs(const char* name) {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && SDL_strcasecmp(d, name) == 0;
}

// Starts SDL's video; what the display libraries print while SDL probes for a display
// server (a missing Wayland runtime folder, say) goes to the log instead of the terminal.
bool InitVideo() {
  StderrCapture probing;
  const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  probing.ReleaseIntoLog("Window| display");
  return ok;
}

}  // namespace

bool GlWindow::DisplayAvailable(std::string& reason) {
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
  if (!any) reason = "no display: SDL found no screen";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return any;
}

std::unique_ptr<GlWindow> GlWindow::Create(const GlWindowOptions& o, std::string& error) {
  if (!InitVideo()) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GlWindow> w(new GlWindow);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w->window_) {
    const std::string why = SDL_GetError();
    // A window with OpenGL fails like this when no GL library or driver can be loaded.
    const bool gl = why.find("GL") != std::string::npos;
    error = (gl ? "no OpenGL 3.3 context (" : "cannot open a window (") + why + ")" + (gl ? std::string("; ") + kMesaHint : "");
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 context (") + SDL_GetError() + "); " + kMesaHint;
    return nullptr;
  }
  if (w->glVersion() < 33) {
    error = "no OpenGL 3.3 context: the driver offers only " + std::to_string(w->glVersion() / 10) + "." +
            std::to_string(w->glVersion() % 10) + " (" + w->rendererName() + "); " + kMesaHint;
    return nullptr;
  }
  // Vsync paces the frames on a real screen; drivers without it (offscreen) just run free.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  return w;
}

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
