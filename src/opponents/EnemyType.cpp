/*
 * Casts a random 0 or 1 to EnemyType, whose values must stay contiguous from 0.
 */
#include "opponents/EnemyType.h"

#include "engine/core/Random.h"

namespace Client {

EnemyType EnemyTypeExtension::GetRandom() {
  return static_cast<EnemyType>(engine::Random::Range(0, GetCount()));
}

}  // namespace Client
