/*
 * Adds debug taps to a count on the ad service and opens the mediation debugger once it passes the
 * threshold; each request entity is deleted even without a service.
 */
#include "ads/AdDebugSystem.h"

#include "ads/AdComponents.h"
#include "ads/AdService.h"

namespace Client::Systems {

void AdDebugSystem::Inject(const engine::ecs::Injector& in) {
  _adService = in.Get<AdService>();
  _filter = &world->Filter<AdDebuggerShowCmd>().End();
}

void AdDebugSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    if (_adService && ++_adService->clickCountForShowDebugWindow > kTapsBeforeDebugger) {
      _adService->clickCountForShowDebugWindow = 0;
      _adService->ShowMediationDebugger();
    }
    world->DelEntity(e);
  }
}

}  // namespace Client::Systems
