#pragma once
#include "engine/scene/Component.h"

namespace Client {

class CharacterView;

// Sits on a runner's pick-up trigger and reports what it touches: each collider that enters
// is appended to the TriggerEvent of the runner's entity. Leaving is not reported.
class CharacterPickUpView : public engine::Cloneable<CharacterPickUpView> {
 public:
  CharacterView* characterView = nullptr;  // the runner this trigger belongs to

  void OnTriggerEnter(engine::Collider* other) override;
  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
