#pragma once

namespace Client {

struct LevelGroupConfig;

// The level groups' icons for the progress popup, painted by code: a sky, the group's land
// and a block tower in the rising water, in colours of the group's own. Each is registered as
// a sprite under the group's `sprite` name, once per process.
namespace GroupPictures {

constexpr int kSize = 128;

void Register(const LevelGroupConfig& groups);

}  // namespace GroupPictures
}  // namespace Client
