#pragma once
#include "engine/scene/Component.h"

namespace Client {

class CharacterView;

// On a runner's sight trigger: every collider entering or leaving it is added to the
// CharacterEye of the runner's entity (which it gets on its first sight, if it had none).
// The sight trigger's layer meets only the runners' pick-up triggers.
class CharacterEyeView : public engine::Cloneable<CharacterEyeView> {
 public:
  CharacterView* characterView = nullptr;  // the runner it belongs to

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void Report(engine::Collider* other, bool entered);
};

}  // namespace Client
