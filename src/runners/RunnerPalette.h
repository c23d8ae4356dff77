#pragma once
#include <vector>

#include "frame/LevelSettings.h"

namespace Client {

struct Character;

// The runners' colours. Normally the player's comes from the level and the opponents' from
// the Config; with the colour-blind palette switched on (a setting) every runner takes a
// colour of a palette that stays apart under the common colour-vision deficiencies, and its
// blocks a pattern of their own.
namespace RunnerPalette {

// Process-wide, like the haptics switch: the settings popup flips it, the level builder and
// the opponents' spawn read it.
void SetColorBlind(bool on);
bool ColorBlind();

// The colour-blind looks: the player's first, then one per opponent (opponent k takes
// entry 1 + k mod (size - 1)). Each has a pattern of its own.
const std::vector<MaterialAsset>& ColorBlindLooks();

// The player's look: `level` (the level's block colour) unless the palette is on.
MaterialAsset PlayerLook(const MaterialAsset& level);
// Opponent `id`'s look: the Config's colours[id mod count] unless the palette is on.
MaterialAsset OpponentLook(const std::vector<MaterialAsset>& config, int id);

// Gives the runner `look` at once: its body colour, the blocks it carries, the blocks it
// picks up from now on.
void ApplyLook(Character& character, const MaterialAsset& look);

}  // namespace RunnerPalette
}  // namespace Client
