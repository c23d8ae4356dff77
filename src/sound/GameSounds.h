#pragma once
// What every sound of the game is made of: recipes for the synthesizer, and how each effect
// is played. Rendered once at start; nothing here is read from a file.
#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "sound/SoundComponents.h"

namespace Client::GameSounds {

engine::SoundRecipe EffectRecipe(SoundId id);
engine::EffectOptions EffectOptionsOf(SoundId id);

// The music: a light theme for the menus and the race, and a drive layer of drums and bass
// that the race adds on top. Both loops have the same length and run locked together.
engine::SoundRecipe MusicTheme();
engine::SoundRecipe MusicDrive();
// Water lapping and rumbling, louder as the water comes up under the player.
engine::SoundRecipe WaterAmbience();

// The loops' names in the audio output.
inline constexpr const char* kThemeLoop = "music_theme";
inline constexpr const char* kDriveLoop = "music_drive";
inline constexpr const char* kWaterLoop = "water_ambience";

}  // namespace Client::GameSounds
