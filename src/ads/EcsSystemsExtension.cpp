/*
 * Writes ad requests into the world as entities and finds results by sender, so requesters need no
 * access to the ad service.
 */
#include "ads/EcsSystemsExtension.h"

#include "ads/AdComponents.h"

namespace Client::EcsSystemsExtension {

void SetAdInterShow(engine::ecs::World& world, const std::string& senderName) {
  world.Add<AdInterstitialShowCmd>(world.NewEntity()).senderName = senderName;
}

void SetAdRvShow(engine::ecs::World& world, const std::string& senderName) {
  world.Add<AdRewardedShowCmd>(world.NewEntity()).senderName = senderName;
}

bool HasSender(engine::ecs::World& world, engine::ecs::Filter& interstitialResults, std::string_view senderName) {
  for (const engine::ecs::Entity e : interstitialResults) {
    // An entity for which the lookup gives no result component is passed over.
    const AdInterstitialResult* result = world.TryGet<AdInterstitialResult>(e);
    if (result && result->senderName == senderName) return true;
  }
  return false;
}

}  // namespace Client::EcsSystemsExtension
