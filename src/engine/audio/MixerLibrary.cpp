/*
 * Opens the SDL_mixer shared library at run time and looks up the nine functions the engine calls.
 * One static object does the loading, and its outcome, good or bad, is kept, so a failed load is
 * not tried again. Callers get either a complete function table or null with the reason.
 */
#include "engine/audio/MixerLibrary.h"

#include <dlfcn.h>

namespace engine {
namespace {

// The runtime library of the SDL_mixer 2 the game is built against.
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

template <class F>
bool Resolve(void* handle, const char* name, F& out, std::string& error) {
  out = reinterpret_cast<F>(::dlsym(handle, name));
  // On failure `error` names the missing function, and the && chain in Loaded stops there, so the
  // first one missing is reported.
  if (!out) error = std::string(kLibraryName) + " has no " + name;
  return out != nullptr;
}

struct Loaded {
  MixerLibrary library;
  std::string error;
  bool ok = false;

  Loaded() {
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror clears its message when read, so it is called once and kept.
      const char* why = ::dlerror();
      error = why ? why : std::string("cannot load ") + kLibraryName;
      return;
    }
    MixerLibrary& m = library;
    ok = Resolve(handle, "Mix_OpenAudioDevice", m.OpenAudioDevice, error) &&
         Resolve(handle, "Mix_CloseAudio", m.CloseAudio, error) &&
         Resolve(handle, "Mix_AllocateChannels", m.AllocateChannels, error) &&
         Resolve(handle, "Mix_HookMusic", m.HookMusic, error) &&
         Resolve(handle, "Mix_QuickLoad_RAW", m.QuickLoad_RAW, error) &&
         Resolve(handle, "Mix_FreeChunk", m.FreeChunk, error) &&
         Resolve(handle, "Mix_HaltChannel", m.HaltChannel, error) &&
         Resolve(handle, "Mix_Volume", m.Volume, error) &&
         Resolve(handle, "Mix_PlayChannel", m.PlayChannel, error);
    // The handle stays open: chunks and the hook live as long as the process may play.
  }
};

}  // namespace

const MixerLibrary* MixerLibrary::Get(std::string& error) {
  // Initialised once even when threads race to make the first call.
  static const Loaded loaded;
  if (!loaded.ok) error = loaded.error;
  return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace engine
