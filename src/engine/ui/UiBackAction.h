#pragma once
#include "engine/scene/Component.h"

namespace engine {

class GameObject;

// What the Back key (Escape, a gamepad's B) does while this object is shown: it taps
// `button`, as a pointer would. A popup names its close button, a race screen its pause
// button. When several are shown, the one drawn on top (the last in draw order) takes the
// key, so Back closes the topmost popup first.
class UiBackAction : public Cloneable<UiBackAction> {
 public:
  GameObject* button = nullptr;

  void OnCloned(const CloneMap& map) override;
};

}  // namespace engine
