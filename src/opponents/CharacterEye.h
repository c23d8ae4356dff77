#pragma once
#include <vector>

#include "engine/scene/Object.h"

namespace engine {
class Collider;
}

namespace Client {

class CharacterView;

// What a runner sees: filled by its sight trigger (CharacterEyeView) and by the sight system.
struct CharacterEye {
  std::vector<engine::Ref<engine::Collider>> enterColliders;  // entered since the sight system last ran
  std::vector<engine::Ref<engine::Collider>> exitColliders;   // left since then
  std::vector<engine::Ref<CharacterView>> targets;            // runners inside the sight trigger
  bool hasTarget = false;                                     // `target` is valid
  engine::Ref<CharacterView> target;                          // the nearest runner in sight

  // Makes room in the three lists; it neither empties them nor touches the target.
  static void AutoReset(CharacterEye& e) {
    e.enterColliders.reserve(8);
    e.exitColliders.reserve(8);
    e.targets.reserve(16);
  }
};

}  // namespace Client
