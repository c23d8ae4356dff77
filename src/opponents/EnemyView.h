#pragma once
#include "engine/scene/Component.h"
#include "opponents/EnemyType.h"

namespace Client {

// On each opponent's body: how the opponent behaves, as authored with the level.
class EnemyView : public engine::Cloneable<EnemyView> {
 public:
  EnemyType enemyType = EnemyType::Calm;    // its type unless randomised
  bool shouldSwitchTypeWithPeriod = false;  // it takes part in periodic type switching unless randomised
  float switchTypePeriod = 15;              // seconds between type switches
  bool isRandomized = false;                // type and switching are drawn when it is spawned
};

}  // namespace Client
