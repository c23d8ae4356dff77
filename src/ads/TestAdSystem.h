#pragma once
#include "engine/ecs/Systems.h"

namespace Client::Systems {

// Development shortcut: key P asks for an interstitial as "debug" and logs "ad start"; the
// frame its result arrives logs "ad finish".
class TestAdSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr const char* kSender = "debug";

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  engine::ecs::Filter* _interstitialResults = nullptr;
};

}  // namespace Client::Systems
