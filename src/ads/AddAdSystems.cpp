/*
 * Registers the ad part of a pipeline, with the result strip points first so that old results go
 * before AdShowSystem adds new ones.
 */
#include "ads/AddAdSystems.h"

#include "ads/AdComponents.h"
#include "ads/AdDebugSystem.h"
#include "ads/AdShowSystem.h"

namespace Client::EcsSystemsExtension {

engine::ecs::Systems& AddAdSystems(engine::ecs::Systems& systems) {
  systems.OneFrame<AdInterstitialResult>().OneFrame<AdRewardedResult>();
  systems.Add<Systems::AdShowSystem>();
  systems.Add<Systems::AdDebugSystem>();
  return systems;
}

}  // namespace Client::EcsSystemsExtension
