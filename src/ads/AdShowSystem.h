#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class AdService;
}

namespace Client::Systems {

// Turns ad requests into ad service calls and finished ads into one-frame results. A
// request that cannot be shown (ads switched off, no ad loaded, no ad service) is answered
// at once with a failed result, so a requester running earlier in the frame sees it in the
// frame of its request.
class AdShowSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void ShowRewardedAds();
  void ShowInterstitials();
  void HandOverRewardedResults();
  void HandOverInterstitialResults();
  bool CanShow() const;

  AdService* _adService = nullptr;
  engine::ecs::Filter* _rewardedShowFilter = nullptr;
  engine::ecs::Filter* _interstitialShowFilter = nullptr;
};

}  // namespace Client::Systems
