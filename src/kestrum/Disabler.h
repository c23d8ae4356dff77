#pragma once
#include "engine/scene/Component.h"

namespace Kestrum {

// Deactivates its own object `lifeTime` seconds after it was enabled.
class Disabler : public engine::Cloneable<Disabler> {
 public:
  float lifeTime = 1;

  // Shows the object for a full lifeTime from now (restarting the timer when already shown).
  void Activate();

  void OnEnable() override;
  bool InvokeMethod(std::string_view method) override;

 private:
  void Disable();
};

}  // namespace Kestrum
