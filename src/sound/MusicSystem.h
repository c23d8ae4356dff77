#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SoundService;
namespace Systems {

// Mixes the music to the moment: the theme alone on the start screen and in the lobby, the
// drive layer added while the race runs, both drawn back when the match is decided (the
// sting plays over them) and the theme back under the results screen. While an ad shows
// the music is silent, as the game's clock stands still under it, and comes back after.
class MusicSystem : public engine::ecs::System, public engine::ecs::IInitSystem, public engine::ecs::IRunSystem {
 public:
  enum class Phase { Menu, Race, Decided, Results, Ad };
  struct Mix {
    float theme;
    float drive;
    float fadeSeconds;
  };
  static Mix MixOf(Phase phase);

  void Inject(const engine::ecs::Injector& in) override;
  void Init() override;
  void Run() override;
  Phase phase() const { return _phase; }

 private:
  Phase CurrentPhase();
  Phase GamePhase();
  void Apply(Phase phase);

  SoundService* _sound = nullptr;
  engine::ecs::Filter* _races = nullptr;
  engine::ecs::Filter* _results = nullptr;
  Phase _phase = Phase::Menu;
};

}  // namespace Systems
}  // namespace Client
