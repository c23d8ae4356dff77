// SDL, loaded when the game first calls it rather than when the program starts. SDL brings in
// the display, input and sound-server libraries (over forty with theirs); a headless run never
// calls SDL, so it no longer maps and links them at every start. Each SDL function the game
// uses is defined here and passes its call on to the library, loaded on the first call.
// (A function the game starts to use needs a line below; the link says which one is missing.)
#include <dlfcn.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The runtime library of the SDL 2 the game is built against.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

void* Library() {
  static void* const handle = [] {
    void* h = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = ::dlerror();
      std::fprintf(stderr, "floodtower: cannot load %s (%s)\n", kLibraryName, why ? why : "unknown reason");
      std::exit(1);
    }
    return h;
  }();
  return handle;
}

template <class F>
F Function(const char* name) {
  void* f = ::dlsym(Library(), name);
  if (!f) {
    std::fprintf(stderr, "floodtower: %s has no %s\n", kLibraryName, name);
    std::exit(1);
  }
  return reinterpret_cast<F>(f);
}

}  // namespace

// Resolved once, on the first call of each.
#define SDL_FORWARD(name, params, args)                          \
  extern "C" auto SDLCALL name params -> decltype(name args) {   \
    static const auto real = Function<decltype(&name)>(#name);   \
    return real args;                                            \
  }

SDL_FORWARD(SDL_InitSubSystem, (Uint32 flags), (flags))
SDL_FORWARD(SDL_QuitSubSystem, (Uint32 flags), (flags))
SDL_FORWARD(SDL_WasInit, (Uint32 flags), (flags))
SDL_FORWARD(SDL_GetError, (void), ())
SDL_FORWARD(SDL_TLSCleanup, (void), ())
SDL_FORWARD(SDL_free, (void* mem), (mem))
SDL_FORWARD(SDL_strcasecmp, (const char* str1, const char* str2), (str1, str2))
SDL_FORWARD(SDL_GetPrefPath, (const char* org, const char* app), (org, app))
SDL_FORWARD(SDL_GetPerformanceCounter, (void), ())
SDL_FORWARD(SDL_GetPerformanceFrequency, (void), ())
SDL_FORWARD(SDL_PollEvent, (SDL_Event* event), (event))
SDL_FORWARD(SDL_GetKeyboardState, (int* numkeys), (numkeys))
SDL_FORWARD(SDL_GetCurrentAudioDriver, (void), ())
SDL_FORWARD(SDL_GetNumVideoDisplays, (void), ())
SDL_FORWARD(SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
SDL_FORWARD(SDL_DestroyWindow, (SDL_Window* window), (window))
SDL_FORWARD(SDL_GetWindowFlags, (SDL_Window* window), (window))
SDL_FORWARD(SDL_GetWindowSize, (SDL_Window* window, int* w, int* h), (window, w, h))
SDL_FORWARD(SDL_SetWindowFullscreen, (SDL_Window* window, Uint32 flags), (window, flags))
SDL_FORWARD(SDL_SetWindowTitle, (SDL_Window* window, const char* title), (window, title))
SDL_FORWARD(SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
SDL_FORWARD(SDL_GL_CreateContext, (SDL_Window* window), (window))
SDL_FORWARD(SDL_GL_DeleteContext, (SDL_GLContext context), (context))
SDL_FORWARD(SDL_GL_GetDrawableSize, (SDL_Window* window, int* w, int* h), (window, w, h))
SDL_FORWARD(SDL_GL_SetSwapInterval, (int interval), (interval))
SDL_FORWARD(SDL_GL_MakeCurrent, (SDL_Window* window, SDL_GLContext context), (window, context))
SDL_FORWARD(SDL_GL_SwapWindow, (SDL_Window* window), (window))
SDL_FORWARD(SDL_GameControllerOpen, (int joystick_index), (joystick_index))
SDL_FORWARD(SDL_GameControllerClose, (SDL_GameController* gamecontroller), (gamecontroller))
SDL_FORWARD(SDL_GameControllerGetJoystick, (SDL_GameController* gamecontroller), (gamecontroller))
SDL_FORWARD(SDL_GameControllerRumble,
            (SDL_GameController* gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble,
             Uint32 duration_ms),
            (gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms))
SDL_FORWARD(SDL_JoystickInstanceID, (SDL_Joystick* joystick), (joystick))
SDL_FORWARD(SDL_SetWindowSize, (SDL_Window* window, int w, int h), (window, w, h))
SDL_FORWARD(SDL_PushEvent, (SDL_Event* event), (event))
SDL_FORWARD(SDL_Delay, (Uint32 ms), (ms))
SDL_FORWARD(SDL_MixAudioFormat, (Uint8* dst, const Uint8* src, SDL_AudioFormat format, Uint32 len, int volume),
            (dst, src, format, len, volume))
