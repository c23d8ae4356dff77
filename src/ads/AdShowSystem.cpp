/*
 * Carries ad requests from the world to AdService and outcomes back. Each run first consumes the
 * request entities, then copies the service's finished results into new entities and empties its
 * lists. Requests that cannot be shown skip the service's lists and get their result entity
 * directly.
 */
#include "ads/AdShowSystem.h"

#include <string>

#include "ads/AdComponents.h"
#include "ads/AdService.h"

namespace Client::Systems {
namespace {

void AddRewardedResult(engine::ecs::World& world, const std::string& senderName, bool isComplete) {
  AdRewardedResult& result = world.Add<AdRewardedResult>(world.NewEntity());
  result.senderName = senderName;
  result.isComplete = isComplete;
}

void AddInterstitialResult(engine::ecs::World& world, const std::string& senderName) {
  world.Add<AdInterstitialResult>(world.NewEntity()).senderName = senderName;
}

}  // namespace

void AdShowSystem::Inject(const engine::ecs::Injector& in) {
  _adService = in.Get<AdService>();
  _rewardedShowFilter = &world->Filter<AdRewardedShowCmd>().End();
  _interstitialShowFilter = &world->Filter<AdInterstitialShowCmd>().End();
}

void AdShowSystem::Run() {
  ShowRewardedAds();
  ShowInterstitials();
  HandOverRewardedResults();
  HandOverInterstitialResults();
}

bool AdShowSystem::CanShow() const { return _adService && _adService->canAdShow; }

void AdShowSystem::ShowRewardedAds() {
  for (const engine::ecs::Entity e : *_rewardedShowFilter) {
    // Copied, so the name does not depend on the command's storage while a result is added and the
    // command deleted.
    const std::string senderName = world->Get<AdRewardedShowCmd>(e).senderName;
    // CanShow comes first and guards the call against a null service.
    if (!CanShow() || !_adService->ShowRewardedAd(senderName)) AddRewardedResult(*world, senderName, false);
    // Deleted whether or not the ad was shown, so a request is tried once and not repeated next
    // frame.
    world->DelEntity(e);
  }
}

void AdShowSystem::ShowInterstitials() {
  for (const engine::ecs::Entity e : *_interstitialShowFilter) {
    const std::string senderName = world->Get<AdInterstitialShowCmd>(e).senderName;
    // This result has no success flag, so the requester cannot tell an unshown ad from a watched
    // one.
    if (!CanShow() || !_adService->ShowInterstitial(senderName)) AddInterstitialResult(*world, senderName);
    world->DelEntity(e);
  }
}

void AdShowSystem::HandOverRewardedResults() {
  if (!_adService || _adService->rewardAdResults.empty()) return;
  for (const AdService::RewardedAdResult& r : _adService->rewardAdResults)
    AddRewardedResult(*world, r.senderName, r.isComplete);
  // Emptied after copying, so no outcome is handed over twice.
  _adService->rewardAdResults.clear();
}

void AdShowSystem::HandOverInterstitialResults() {
  if (!_adService || _adService->interstitialResults.empty()) return;
  for (const AdService::InterstitialResult& r : _adService->interstitialResults)
    AddInterstitialResult(*world, r.senderName);
  _adService->interstitialResults.clear();
}

}  // namespace Client::Systems
