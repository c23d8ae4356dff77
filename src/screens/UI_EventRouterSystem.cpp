/*
 * Translates clicks on two named widgets into components on new entities, which other systems can
 * pick up. Other names are ignored, and the click events themselves are left in place.
 */
#include "screens/UI_EventRouterSystem.h"

#include <string>

#include "ads/AdComponents.h"
#include "engine/ui/EcsUiEvents.h"
#include "hats/HatComponents.h"

namespace Client::Systems {

void UI_EventRouterSystem::Inject(const engine::ecs::Injector&) {
  _clickFilter = &world->Filter<engine::EcsUiClickEvent>().End();
}

void UI_EventRouterSystem::Run() {
  for (const engine::ecs::Entity e : *_clickFilter) {
    const std::string& name = world->Get<engine::EcsUiClickEvent>(e).widgetName;
    if (name == "start.skins") {
      // A new entity for each click keeps two requests in one frame apart.
      world->Add<UIHatScreen>(world->NewEntity());
    } else if (name == "start.showAdDebug") {
      world->Add<AdDebuggerShowCmd>(world->NewEntity());
    }
  }
}

}  // namespace Client::Systems
