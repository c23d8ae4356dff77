#pragma once
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace Client {

struct AdConfig;
struct HatConfig;

// Boot scene behaviour: creates the process-wide services once, in a fixed order, and
// registers each in the service locator. A service already registered is left alone, so
// loading the boot scene again keeps the first set.
class ServicesInit : public engine::Component {
 public:
  engine::GameObject* attributionObject = nullptr;  // template, copied once
  engine::GameObject* analyticsObject = nullptr;    // template, copied once
  const AdConfig* adConfig = nullptr;
  const HatConfig* hatConfig = nullptr;

  void Awake() override;

 private:
  void AnalyticsInit();
  void SavesInit();
  void GameSessionInit();
  void AdsInit();
  void AttributionInit();
  void SoundInit();
  void DisplayInit();
};

}  // namespace Client
