#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
struct Character;
struct CharacterEye;
}  // namespace Client

namespace Client::Systems {

// What each runner with a sight trigger sees: the pick-up triggers that entered and left its
// sight since the last run update the runners in sight, and the nearest of them becomes
// its target.
class CharacterEyeSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  static void TakeEntered(const Character& character, CharacterEye& eye);
  static void TakeLeft(const Character& character, CharacterEye& eye);
  static void ChooseNearest(const Character& character, CharacterEye& eye);

  engine::ecs::Filter* _filter = nullptr;  // Character + CharacterEye
};

}  // namespace Client::Systems
