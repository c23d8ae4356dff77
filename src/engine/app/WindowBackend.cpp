#include "engine/app/WindowBackend.h"

#include <chrono>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/app/PaintAhead.h"
#include "engine/app/StartupMemory.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Loop.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Set when the program is loaded: start-up times are measured from here.
const auto programStart = std::chrono::steady_clock::now();

double MillisecondsSinceStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programStart).count();
}

}  // namespace

WindowBackend::WindowBackend(WindowOptions options) : options_(std::move(options)) {}

WindowBackend::~WindowBackend() {
  // A window still coming up is waited for and taken over, so its GL objects go with a
  // current context.
  if (opening()) {
    std::string error;
    FinishOpening(error);
  }
  if (renderHook_) Loop::RemoveHook(renderHook_);
  for (void*& f : fences_)
    if (f) {
      glDeleteSync(static_cast<GLsync>(f));
      f = nullptr;
    }
  renderer_.reset();  // GL objects go before their context
  window_.reset();
}

bool WindowBackend::CheckDisplay(std::string& reason) { return GlWindow::DisplayAvailable(reason); }

bool WindowBackend::Open(std::string& error) {
  if (window_) return true;  // open or opening already
  // The fonts are read here: on the opening thread a missing font could not be logged.
  if (!FontLibrary::Load(error)) return false;
  window_ = GlWindow::Prepare(error);
  if (!window_) return false;
  renderer_ = std::make_unique<Renderer>();
  if (!options_.openInBackground) {
    if (!OpenWindowAndRenderer(error)) {
      renderer_.reset();
      window_.reset();
      return false;
    }
    StartDrawing();
    return true;
  }
  opening_ = std::make_unique<Opening>();
  Opening& o = *opening_;
  o.thread = std::thread([this, &o] {
    o.ok = OpenWindowAndRenderer(o.error);
    window_->ReleaseContext();  // taken over by the thread that draws
    SDL_TLSCleanup();           // SDL frees a thread's own data only on threads it made itself
  });
  // The frames run while the window opens draw nothing; the second one waits for it in its
  // Render phase, after its game logic.
  renderHook_ = Loop::AddHook(LoopPhase::Render, [this] { RenderFrame(); }, Renderer::kLoopOrder);
  UpdateScreen();
  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

// The part that may run on another thread: only SDL's video, GL and the renderer's own state.
bool WindowBackend::OpenWindowAndRenderer(std::string& error) {
  return window_->Open(options_, error) && renderer_->Init(error);
}

bool WindowBackend::FinishOpening(std::string& error) {
  if (!opening()) {
    if (renderer_) return true;
    error = failure_.empty() ? "the window is not open" : failure_;
    return false;
  }
  opening_->thread.join();
  const std::unique_ptr<Opening> done = std::move(opening_);
  if (!done->ok || !window_->MakeCurrent()) {
    error = done->ok ? std::string("cannot use the OpenGL context: ") + SDL_GetError() : done->error;
    failure_ = error;
    renderer_.reset();
    window_.reset();
    return false;
  }
  StartDrawing();
  return true;
}

// The window is up and its context current on this thread: events, Screen and drawing start.
void WindowBackend::StartDrawing() {
  Log::Info("Window| {}x{} pixels, OpenGL {}.{} on {} ({:.0f} ms after start)", drawableSize().x, drawableSize().y,
            window_->glVersion() / 10, window_->glVersion() % 10, window_->rendererName(), MillisecondsSinceStart());
  if (options_.connectInputAndUi) {
    renderer_->SetDrawList(&UiSystem::DrawList());
    listeners_.insert(listeners_.begin(), {nextListenerId_++, [](const SDL_Event& e) { Input::HandleEvent(e); }});
  }
  if (!renderHook_) renderHook_ = Loop::AddHook(LoopPhase::Render, [this] { RenderFrame(); }, Renderer::kLoopOrder);
  resolutionScale_.SetEnabled(options_.autoResolution);
  UpdateScreen();
  lastCounter_ = SDL_GetPerformanceCounter();
}

void WindowBackend::UpdateScreen() {
  if (opening()) {  // the asked size until the window is there
    Screen::width = std::max(1, options_.width);
    Screen::height = std::max(1, options_.height);
    Screen::pixelScale = 1;
    Screen::fullScreen = options_.fullscreen;
    return;
  }
  const glm::ivec2 d = drawableSize(), w = windowSize();
  Screen::width = std::max(1, d.x);
  Screen::height = std::max(1, d.y);
  Screen::pixelScale = w.x > 0 ? static_cast<float>(d.x) / w.x : 1.0f;
  Screen::fullScreen = fullscreen();
}

void WindowBackend::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) quit_ = true;
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    const SDL_Keycode k = e.key.keysym.sym;
    const bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
    if (k == SDLK_F11 || altEnter) ToggleFullscreen();
  }
  // Copy: a listener may add or remove listeners.
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners) fn(e);
}

bool WindowBackend::BeginFrame(float& dt) {
  if (!window_) return false;
  if (opening()) {
    // The frames that run while the window comes up step one nominal step each, as the first
    // frame of a window opened at once would. The first is game logic only; the second
    // takes the window over in its Render phase (RenderFrame) and is the first one drawn.
    // Should that phase not have run, the window is taken over here.
    if (openingFrames_ == 2) {
      std::string error;
      if (!FinishOpening(error)) return false;
    } else {
      ++openingFrames_;
    }
    dt = options_.fixedFrameTime > 0 ? options_.fixedFrameTime : 1.0f / 60;
    return !quit_;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  UpdateScreen();
  const uint64_t now = SDL_GetPerformanceCounter();
  const double real = static_cast<double>(now - lastCounter_) / SDL_GetPerformanceFrequency();
  lastCounter_ = now;
  dt = options_.fixedFrameTime > 0 ? options_.fixedFrameTime : static_cast<float>(real);
  if (renderer_) renderer_->SetSceneScale(resolutionScale_.AddFrame(real * 1000.0));
  return !quit_;
}

void WindowBackend::RenderFrame() {
  if (opening()) {
    // The picture's CPU work is done while the window thread still works, so the first
    // drawn frame has only GL work left after the wait.
    if (options_.connectInputAndUi) PaintAhead(UiSystem::DrawList());
    std::string error;
    if (openingFrames_ < 2 || !FinishOpening(error)) return;  // a failure ends the run at the next frame
  }
  if (!renderer_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  renderer_->Render(Screen::width, Screen::height);
}

void WindowBackend::EndFrame() {
  if (!window_ || opening()) return;
  window_->Swap();
  WaitForFramesInFlight();
  firstFrameDrawn_ = true;
  if (!firstSceneShown_ && renderer_ && renderer_->stats().hadCamera) {
    firstSceneShown_ = true;
    glFinish();
    Log::Info("Window| first scene picture shown {:.0f} ms after start", MillisecondsSinceStart());
    const size_t dropped = ReleaseStartupMemory();
    Log::Info("Window| start-up memory given back ({} MiB of shader compiler pages)", dropped >> 20);
  }
}

void WindowBackend::WaitForFramesInFlight() {
  // The frame before the one just swapped must be done before the next one is built.
  if (GLsync oldest = static_cast<GLsync>(fences_[0])) {
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);  // 1 s at most
    glDeleteSync(oldest);
  }
  fences_[0] = fences_[1];
  fences_[1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool WindowBackend::SaveScreenshot(const std::string& path, std::string& error) {
  if (opening() && !FinishOpening(error)) return false;
  if (!renderer_) {
    error = "no picture: the window is not open";
    return false;
  }
  // The back buffer's content is undefined after the swap; draw the same state again and
  // read it before any swap.
  RenderFrame();
  glFinish();
  const Image image = ReadFramebuffer(Screen::width, Screen::height);
  return WritePng(image, path, error);
}

int WindowBackend::AddEventListener(EventListener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void WindowBackend::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// While the window comes up on its thread it is not asked anything.
glm::ivec2 WindowBackend::drawableSize() const {
  return window_ && !opening() ? window_->drawableSize() : glm::ivec2(0);
}
glm::ivec2 WindowBackend::windowSize() const { return window_ && !opening() ? window_->windowSize() : glm::ivec2(0); }
float WindowBackend::pixelScale() const {
  const glm::ivec2 w = windowSize();
  return w.x > 0 ? static_cast<float>(drawableSize().x) / w.x : 1.0f;
}
bool WindowBackend::fullscreen() const { return window_ && !opening() && window_->fullscreen(); }
void WindowBackend::SetFullscreen(bool on) {
  if (window_ && !opening()) window_->SetFullscreen(on);
}

int RunAndSaveScreenshot(Application& app, int frames, const std::string& path) {
  std::string error;
  if (!CheckWritable(path, error)) {
    Log::Error("{}", error);
    return 1;
  }
  AppOptions options;
  options.maxFrames = frames;
  options.screenshotPath = path;
  return app.Run(options);
}

}  // namespace engine
