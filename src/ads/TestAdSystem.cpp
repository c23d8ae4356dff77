/*
 * Tries the interstitial path by hand, from request entity to result entity; since unshown ads are
 * answered too, "ad finish" does not prove that an ad was displayed.
 */
#include "ads/TestAdSystem.h"

#include "ads/AdComponents.h"
#include "ads/EcsSystemsExtension.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "frame/DevShortcuts.h"

namespace Client::Systems {

void TestAdSystem::Inject(const engine::ecs::Injector&) {
  _interstitialResults = &world->Filter<AdInterstitialResult>().End();
}

void TestAdSystem::Run() {
  if (DevShortcuts::KeyDown(engine::Key::P)) {
    EcsSystemsExtension::SetAdInterShow(*world, kSender);
    engine::Log::Info("ad start");
  }
  if (EcsSystemsExtension::HasSender(*world, *_interstitialResults, kSender)) engine::Log::Info("ad finish");
}

}  // namespace Client::Systems
