#pragma once
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

namespace Client {

// Which end of a stack loses blocks (`CharacterDelBoxCmd::Side`).
enum class StackSide : std::int32_t { Up = 0, Down = 1 };

// The level's rule for runners that bump into each other.
enum class CharacterCollisionDelBlockType : std::int32_t { Aling = 0, TakeAway = 1, TakeAway2 = 2 };

struct CharacterCollisionDelBlockConfig {
  std::int32_t takeAway2Treshold = 3;  // the block difference TakeAway2 must exceed
};

// What becomes of a loose block once it settles.
enum class BlockDelType : std::int32_t { Destroy = 0, RepeatedUse = 1 };

// How opponents choose their next block.
enum class EnemyFindBlockType : std::int32_t { Melee = 0, Random = 1 };

// Which opponent behaviour the level uses.
enum class EnemyAiType : std::int32_t { Default = 0, BlockBridge = 1 };

// A colour material of the game's look (body colours, block colours). `pattern` marks the
// blocks drawn with it (0: plain; BlockPatterns), so colour is not the only cue.
struct MaterialAsset {
  std::string name;
  glm::vec4 color{1, 1, 1, 1};
  std::int32_t pattern = 0;
};

}  // namespace Client
