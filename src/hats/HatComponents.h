#pragma once
// The hat subsystem's components used by other screens.
#include <cstdint>

#include "engine/scene/Object.h"

namespace engine {
class GameObject;
}

namespace Client {

class UIButtonStyle;

// Greys a button while its action is unavailable (one entity per styled button).
struct UIButtonCoin {
  enum class State : std::int32_t { Init = 0, Active = 1, Passive = 2 };

  State state = State::Init;
  std::int32_t coinValue = 0;            // the price the balance must cover (with isCoinHandle)
  bool isCoinHandle = false;             // grey while the balance is below coinValue
  bool isSkinHatsAllOpenHandle = false;  // grey once every hat is unlocked
  bool isRewardedAdHandle = false;       // grey while no rewarded ad is ready
  engine::Ref<UIButtonStyle> buttonStyle;     // the button's look, found at Init
  engine::Ref<engine::GameObject> gameObject; // the button's scene object

  void SetState(State s) { state = s; }
  // `coinValue`, `buttonStyle` and `gameObject` keep what they held.
  static void AutoReset(UIButtonCoin& c) {
    c.state = State::Init;
    c.isCoinHandle = false;
    c.isSkinHatsAllOpenHandle = false;
    c.isRewardedAdHandle = false;
  }
};

}  // namespace Client
