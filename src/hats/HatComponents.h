#pragma once
// The hat shop's records: the open shop, the styled buttons and the request to wear a hat.
#include <cstdint>

#include "engine/ecs/Entity.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
}

namespace Client {

class UIButtonStyle;

// Put hat `id` on the player's runner (on an entity of its own); dropped when the hat is closed.
struct PlayerSetHatCmd {
  std::int32_t id = 0;
};

// The open hat shop (one entity while it is shown).
struct UIHatScreen {
  enum class State : std::int32_t { Init = 0, Run = 1, Destroy = 2 };

  State state = State::Init;
  std::int32_t needUpdate = -1;              // frames to the next refresh of the cells; -1: idle
  engine::ecs::PackedEntity coinButtonEntity;  // styles the coin buy button
  engine::ecs::PackedEntity rvButtonEntity;    // styles the rewarded-ad buy button
  float clickTime = 0;                       // seconds since opening or the last accepted button click

  void SetState(State s) { state = s; }
  static void AutoReset(UIHatScreen& c) {
    c.state = State::Init;
    c.needUpdate = -1;
    c.coinButtonEntity = engine::ecs::PackedEntity{};
    c.rvButtonEntity = engine::ecs::PackedEntity{};
    c.clickTime = 0;
  }
};

// A button drawn grey while its action is not available (one entity per styled button).
struct UIButtonCoin {
  enum class State : std::int32_t { Init = 0, Active = 1, Passive = 2 };

  State state = State::Init;
  std::int32_t coinValue = 0;           // the price the balance must cover
  bool isCoinHandle = false;            // grey while the balance does not cover coinValue
  bool isSkinHatsAllOpenHandle = false;  // grey once every hat is open
  bool isRewardedAdHandle = false;      // grey while no rewarded ad is ready
  engine::Ref<UIButtonStyle> buttonStyle;  // found on gameObject at Init
  engine::Ref<engine::GameObject> gameObject;  // the button's object

  void SetState(State s) { state = s; }
  // `coinValue`, `buttonStyle` and `gameObject` keep what they held: the maker sets them.
  static void AutoReset(UIButtonCoin& c) {
    c.state = State::Init;
    c.isCoinHandle = false;
    c.isSkinHatsAllOpenHandle = false;
    c.isRewardedAdHandle = false;
  }
};

}  // namespace Client
