#pragma once
#include <string>

#include <SDL_mixer.h>

namespace engine {

// SDL_mixer, loaded when a sound device first opens rather than when the program starts: the
// library and the codec libraries it pulls in (several dozen) would otherwise be mapped and
// linked by every run, headless ones included, that never plays a sound.
struct MixerLibrary {
  decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_HookMusic) HookMusic = nullptr;
  decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;

  // The library, loaded on the first call and kept for the process; null, with the reason
  // in `error`, when it or one of its functions cannot be found.
  static const MixerLibrary* Get(std::string& error);
};

}  // namespace engine
