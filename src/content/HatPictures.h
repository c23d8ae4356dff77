#pragma once
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace Client {

struct HatConfig;

// The pictures of the hat shop, drawn from the game's own models: every hat's tile picture
// is registered as a sprite under the hat's `sprite` name (once per process), and the
// preview of the player's runner wearing a hat is made on demand.
namespace HatPictures {

constexpr int kTileSize = 160;
constexpr int kPreviewWidth = 240;
constexpr int kPreviewHeight = 320;

// Registers the tile picture of every hat of `hats` that has none yet.
void RegisterTiles(const HatConfig& hats);

// A function giving the sprite of `runner` (the player's body, with its hat models under
// `hats`) wearing hat `id`, or bare-headed for -1; each picture is drawn when first asked
// and kept for the level.
std::function<int(int id)> PreviewMaker(engine::GameObject* runnerModel, engine::GameObject* hatsParent);

}  // namespace HatPictures
}  // namespace Client
