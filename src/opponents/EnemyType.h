#pragma once
#include <cstdint>

namespace Client {

// An opponent's temper: calm opponents only collect and climb, aggressive ones also chase
// runners that carry more blocks.
enum class EnemyType : std::int32_t { Calm = 0, Aggresive = 1 };

struct EnemyTypeExtension {
  // The number of opponent types.
  static int GetCount() { return 2; }
  // A uniformly drawn type (the engine's generator, integer range [0, GetCount())).
  static EnemyType GetRandom();
};

}  // namespace Client
