/*
 * Consumes each PlayerSetHatCmd in the run that finds it, recording an open hat as worn in
 * SkinService and switching on its model. The hat id doubles as the child index under hatsParent,
 * so the models must stand in catalogue order.
 */
#include "hats/PlayerSetHatSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "frame/SceneData.h"
#include "hats/HatComponents.h"
#include "hats/SkinService.h"
#include "runners/CharacterView.h"

namespace Client::Systems {

void PlayerSetHatSystem::Inject(const engine::ecs::Injector& in) {
  _skinService = in.Get<SkinService>();
  _sceneData = in.Get<SceneData>();
  _filter = &world->Filter<PlayerSetHatCmd>().End();
}

void PlayerSetHatSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    const int id = world->Get<PlayerSetHatCmd>(e).id;
    if (_skinService && _skinService->IsHatOpen(id)) {
      // Recorded before the model is looked up, so the hat counts as worn even when the runner has
      // no model for it.
      _skinService->currentHatId = id;
      ShowHatModel(id);
    }
    world->DelEntity(e);  // a closed hat's request is dropped
  }
}

void PlayerSetHatSystem::ShowHatModel(int id) const {
  const CharacterView* player = _sceneData ? _sceneData->playerView : nullptr;
  engine::Transform* hats = player ? player->hatsParent : nullptr;
  if (!hats) return;
  // Hiding them all first leaves no old hat showing, even when the id turns out to have no child.
  for (engine::Transform* hat : hats->children()) hat->gameObject()->SetActive(false);
  if (id < 0 || id >= hats->childCount()) {
    engine::Log::Error("Hats| the player's runner has no model for hat {}", id);
    return;
  }
  hats->GetChild(id)->gameObject()->SetActive(true);
}

}  // namespace Client::Systems
