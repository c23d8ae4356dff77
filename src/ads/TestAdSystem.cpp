#include "ads/TestAdSystem.h"

#include "ads/AdComponents.h"
#include "ads/EcsSystemsExtension.h"
#include "engine/core/Log.h"

namespace Client::Systems {

void TestAdSystem::Inject(const engine::ecs::Injector&) {
  _interstitialResults = &world->Filter<AdInterstitialResult>().End();
}

void TestAdSystem::Run() {
  if (EcsSystemsExtension::HasSender(*world, *_interstitialResults, kSender)) engine::Log::Info("ad finish");
}

}  // namespace Client::Systems
