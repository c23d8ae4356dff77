#include "runners/CharacterWaterSystem.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "frame/SceneData.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/WaterView.h"
#include "sound/SoundComponents.h"

namespace Client::Systems {

void CharacterWaterSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _live = &world->Filter<Character>().Exc<DieFlag>().End();
}

// The splash starts on the surface over the point where the runner went under.
void CharacterWaterSystem::PlaySplash(const CharacterView& view, float water) {
  if (!view.splashFx) return;
  const glm::vec3 at = view.pickUpTransform->position();
  view.splashFx->transform()->SetPosition(glm::vec3(at.x, water, at.z));
  view.splashFx->Play();
}

void CharacterWaterSystem::Run() {
  const float s = updateTime + engine::Time::deltaTime;
  updateTime = s;
  if (s < period) return;
  // A long frame triggers one check, not several.
  updateTime = std::fmod(s, period);

  if (!_sceneData || !_sceneData->waterView) return;
  const float water = _sceneData->waterView->Height();
  for (const engine::ecs::Entity e : *_live) {
    const CharacterView* view = world->Get<Character>(e).view;
    if (!view || !view->pickUpTransform) continue;
    // The pick-up trigger sits on the ground under the runner: the stack's height is no help.
    if (water > view->pickUpTransform->position().y) {
      world->Get<DieFlag>(e);
      PlaySplash(*view, water);
      world->Get<GameCheckWinCmd>(world->NewEntity()).time = kCheckWinDelay;
      if (world->Has<Player>(e)) {
        EcsSoundExtension::PlaySound(*world, SoundId::Drown);
      } else {
        EcsSoundExtension::PlaySoundAt(*world, SoundId::WaterSplash, view->pickUpTransform->position());
      }
    }
  }
}

}  // namespace Client::Systems
