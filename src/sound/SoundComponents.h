#pragma once
// Sound requests. Game systems never call the audio output: they put a SoundCmd on an entity
// of its own (or raise the events the sound systems already listen to), and the sound
// systems at the end of the update pipeline play it. Headless runs count the same requests.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/ecs/World.h"

namespace Client {

// Every effect of the game.
enum class SoundId : std::int32_t {
  BlockPickup,       // the player's runner picked up blocks (pitch rises with the stack)
  BlockPlaced,       // the player's runner put a block on a stair step
  BlocksKnockedOff,  // a runner lost blocks bumping into another
  LedgeStepUp,       // the player's runner stepped onto a ledge, leaving blocks behind
  WaterSplash,       // an opponent fell into the water
  Drown,             // the player's runner went under
  CrownGrab,         // a runner touched the crown
  WinSting,          // the match is won
  LoseSting,         // the match is lost
  CoinFlight,        // reward coins start flying to the counter
  CoinLand,          // one coin reached the counter
  ButtonTap,         // any tap on a button of the interface
  PopupOpen,         // a popup opened (settings, hat shop)
  PopupClose,        // and closed
  HatBought,         // a new hat was unlocked
  Count
};

inline constexpr int kSoundCount = static_cast<int>(SoundId::Count);

// The effect's name in logs, tools and the audio output ("block_pickup", ...).
const char* SoundName(SoundId id);

// A request to play one effect (on an entity of its own; SoundPlaySystem plays it once its
// delay has passed and destroys the entity).
struct SoundCmd {
  SoundId id = SoundId::ButtonTap;
  float volume = 1;          // times the effect's own loudness
  float pitch = 1;           // playback speed: 2 is an octave up
  float delay = 0;           // seconds to wait before it plays
  bool hasPosition = false;  // heard from `position`: fainter the farther from the player
  glm::vec3 position{0};
  static void AutoReset(SoundCmd& c) { c = SoundCmd{}; }
};

namespace EcsSoundExtension {

// Requests the effect, heard everywhere alike.
inline SoundCmd& PlaySound(engine::ecs::World& world, SoundId id) {
  SoundCmd& cmd = world.Get<SoundCmd>(world.NewEntity());
  cmd.id = id;
  return cmd;
}

// Requests the effect as coming from a point of the level.
inline SoundCmd& PlaySoundAt(engine::ecs::World& world, SoundId id, const glm::vec3& position) {
  SoundCmd& cmd = PlaySound(world, id);
  cmd.hasPosition = true;
  cmd.position = position;
  return cmd;
}

// The pickup's pitch for a stack of `boxCount` blocks: up a major pentatonic scale, one
// step per block, topping out two octaves up.
float StackPitch(int boxCount);

}  // namespace EcsSoundExtension
}  // namespace Client
