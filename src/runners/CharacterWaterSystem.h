#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CharacterView;
class SceneData;
}

namespace Client::Systems {

// About three times a second: every runner still in the race whose ground lies below the
// water is eliminated (white water splashes up where it went under), and the match is asked
// to check whether it is decided.
class CharacterWaterSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  static constexpr float period = 0.33f;  // seconds between checks
  static constexpr float kCheckWinDelay = 0.3f;  // GameCheckWinCmd::time of an elimination

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  static void PlaySplash(const CharacterView& view, float water);

  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _live = nullptr;  // Character without DieFlag
  float updateTime = 0;
};

}  // namespace Client::Systems
