#pragma once
#include <string>

namespace Client {

// A request to show a rewarded ad, on an entity of its own; AdShowSystem handles it and
// destroys the entity. The sender name comes back on the AdRewardedResult.
struct AdRewardedShowCmd {
  std::string senderName;
};

// A request to show an interstitial, on an entity of its own; handled like AdRewardedShowCmd.
struct AdInterstitialShowCmd {
  std::string senderName;
};

// One frame: a rewarded ad asked for by `senderName` is over. isComplete is true only when
// the viewer earned the reward; a request that could not be shown answers false.
struct AdRewardedResult {
  std::string senderName;
  bool isComplete = false;
};

// One frame: an interstitial asked for by `senderName` is over, or could not be shown.
struct AdInterstitialResult {
  std::string senderName;
};

// A tap towards opening the mediation debugger, on an entity of its own; AdDebugSystem
// counts it and destroys the entity.
struct AdDebuggerShowCmd {};

}  // namespace Client
