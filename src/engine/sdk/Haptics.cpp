#include "engine/sdk/Haptics.h"

#include <SDL2/SDL.h>

#include "engine/input/Input.h"

namespace engine {
namespace {

// Motor strengths (0..65535) and length of each tap: the light one is short and mostly on the
// weak high-frequency motor, the medium one longer and on both.
struct RumbleShape {
  Uint16 lowFrequency;
  Uint16 highFrequency;
  Uint32 milliseconds;
};
constexpr RumbleShape kLight{0x1800, 0x6000, 40};
constexpr RumbleShape kMedium{0x6000, 0xA000, 90};

struct Counters {
  bool enabled = true;
  int light = 0;
  int medium = 0;
  int muted = 0;
  int rumbles = 0;
};

Counters& C() {
  static Counters counters;
  return counters;
}

}  // namespace

void Haptics::Play(Tap tap) {
  Counters& c = C();
  if (!c.enabled) {
    ++c.muted;
    return;
  }
  (tap == Tap::Light ? c.light : c.medium)++;
  SDL_GameController* pad = Input::GameController();
  if (!pad) return;
  const RumbleShape& shape = tap == Tap::Light ? kLight : kMedium;
  // A pad without motors refuses the call; the tap is then simply not felt.
  if (SDL_GameControllerRumble(pad, shape.lowFrequency, shape.highFrequency, shape.milliseconds) == 0) ++c.rumbles;
}

void Haptics::SetEnabled(bool on) { C().enabled = on; }
bool Haptics::IsEnabled() { return C().enabled; }
int Haptics::LightTapCount() { return C().light; }
int Haptics::MediumTapCount() { return C().medium; }
int Haptics::MutedTapCount() { return C().muted; }
int Haptics::RumbleCount() { return C().rumbles; }
void Haptics::Reset() { C() = Counters{}; }

}  // namespace engine
