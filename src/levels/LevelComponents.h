#pragma once
#include <cstdint>

namespace Client {

// Advance to the next level and load it.
struct LevelNextCmd {};
// Load the current level again.
struct LevelLoadCurrentCmd {};
// Load the scene of level position `id`.
struct LevelLoadCmd {
  std::int32_t id = 0;
};

}  // namespace Client
