#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdConfig.h"
#include "engine/scene/Component.h"

namespace engine {
class IAnalyticsReporter;
}

namespace Client {

// Owns the ad mediation SDK for the whole process (a behaviour on the persistent object
// "AdService"): initialises it, keeps one interstitial and one rewarded ad loaded, retries
// failed loads after 2, 4, 8, ... 64 seconds, and queues the outcome of every shown ad for
// AdShowSystem to hand to the level world. The SDK's events arrive between frames on the
// main thread, so the lists need no locking.
class AdService : public engine::Component {
 public:
  // The outcome of a rewarded ad: whether the reward was earned, and who asked.
  struct RewardedAdResult {
    bool isComplete = false;
    std::string senderName;
    void Reset() {
      isComplete = false;
      senderName.clear();
    }
  };
  // The outcome of an interstitial: who asked.
  struct InterstitialResult {
    std::string senderName;
    void Reset() { senderName.clear(); }
  };

  static constexpr int kResultCapacity = 4;
  static constexpr int kMaxRetryExponent = 6;  // the retry delay stops growing at 2^6 = 64 s

  std::vector<InterstitialResult> interstitialResults;  // finished, not yet handed to the world
  std::vector<RewardedAdResult> rewardAdResults;        // finished, not yet handed to the world
  bool canAdShow = false;                               // ads are switched on for this platform
  int clickCountForShowDebugWindow = 0;                 // taps towards opening the debugger
  // Where "ad_show" {kind, placement} and "ad_close" {kind, placement, outcome} go; null: the
  // process's analytics service. The outcome is "completed" (watched to the end; for a
  // rewarded ad, reward earned), "skipped" (closed by the viewer before the end),
  // "incomplete" (ran out without a reward) or "failed" (could not be displayed).
  engine::IAnalyticsReporter* analytics = nullptr;

  // Keeps the settings, takes this platform's ad unit ids and starts the SDK (also when
  // ads are switched off, so that the debugger and loading still work).
  void Init(const AdConfig& config);

  bool IsRewardedAdReady() const;
  bool IsInterstitialReady() const;
  // Shows a loaded ad for `senderName`; false (and nothing changes) when none is loaded.
  bool ShowRewardedAd(const std::string& senderName);
  bool ShowInterstitial(const std::string& senderName);
  // Opens the SDK's mediation debugger.
  void ShowMediationDebugger();

  // Subscribe to the SDK's events of one kind, then load the first ad of it.
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  // Ask the SDK for an ad of one kind; also the targets of the delayed retries.
  void LoadInterstitial();
  void LoadRewardedAd();

  // Seconds to wait before the next load after `retryAttempt` failed loads in a row.
  static float RetryDelay(int retryAttempt);

  int interstitialRetryAttempt() const { return _interstitialRetryAttempt; }
  int rewardedAdRetryAttempt() const { return _rewardedAdRetryAttempt; }

  bool InvokeMethod(std::string_view method) override;
  void OnDestroy() override;

 private:
  void OnSdkInitialized();
  void OnInterstitialLoaded(const std::string& adUnitId);
  void OnInterstitialFailed(const std::string& adUnitId, int errorCode);
  void OnInterstitialDisplayFailed(const std::string& adUnitId, int errorCode);
  void OnInterstitialHidden(const std::string& adUnitId);
  void OnRewardedAdLoaded(const std::string& adUnitId);
  void OnRewardedAdFailed(const std::string& adUnitId, int errorCode);
  void OnRewardedAdDisplayFailed(const std::string& adUnitId, int errorCode);
  void OnRewardedAdHidden(const std::string& adUnitId);
  void OnRewardedAdReceivedReward(const std::string& adUnitId);
  void FinishRewardedAd();
  void ReportAd(const char* event, const char* kind, const std::string& placement, const char* outcome);
  static const char* ClosedOutcome(bool rewardEarned);

  AdConfig _config;
  RewardedAdResult _rewardedAdResultTemp;        // the rewarded ad on screen: sender, reward earned
  InterstitialResult _interstitialResultTemp;    // sender of the last interstitial shown
  std::string _interstitialAdUnitId;
  int _interstitialRetryAttempt = 0;
  std::string _rewardedAdUnitId;
  int _rewardedAdRetryAttempt = 0;

  // SDK subscriptions (one undo per handler), dropped when the service goes so that no
  // event reaches a dead object, and per kind before subscribing again.
  using Unsubscribers = std::vector<std::function<void()>>;
  static void Drop(Unsubscribers& subscriptions);
  Unsubscribers _initSubscriptions;
  Unsubscribers _interstitialSubscriptions;
  Unsubscribers _rewardedSubscriptions;
};

}  // namespace Client
