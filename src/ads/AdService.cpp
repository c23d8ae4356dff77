/*
 * Turns the ad SDK's callbacks into queued results and keeps an ad of each kind on order. Init
 * hooks the SDK's initialized event and starts the SDK; that event then subscribes the handlers of
 * both kinds and requests their first ads. A hidden or undisplayable ad leads straight to the next
 * load, while a failed load goes through a delayed Invoke that returns by name to InvokeMethod. A
 * Show call parks the sender in a temporary record, which the closing event reports to analytics
 * and pushes to the public list that AdShowSystem empties.
 */
#include "ads/AdService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "kestrum/Service.h"

namespace Client {
namespace {

// Used both to schedule a retry with Invoke and to recognise it in InvokeMethod, so the two
// spellings cannot drift apart.
constexpr std::string_view kLoadInterstitial = "LoadInterstitial";
constexpr std::string_view kLoadRewardedAd = "LoadRewardedAd";

engine::AdMediationSdk& Sdk() { return engine::AdMediationSdk::Get(); }

constexpr const char* kInterstitialKind = "interstitial";
constexpr const char* kRewardedKind = "rewarded";

// Adds `handler` to an SDK event and remembers how to take it off again.
template <class Event, class Handler>
void Subscribe(std::vector<std::function<void()>>& subscriptions, Event& event, Handler handler) {
  const int id = event.Add(std::move(handler));
  // The undo keeps a reference to the event, so the event must still exist when Drop runs it; the
  // id is copied.
  subscriptions.push_back([&event, id] { event.Remove(id); });
}

}  // namespace

void AdService::Init(const AdConfig& config) {
  _config = config;
  canAdShow = _config.GetCanShow();
  _interstitialAdUnitId = _config.GetAdUnitId().interstitial;
  _rewardedAdUnitId = _config.GetAdUnitId().rewardedAd;
  interstitialResults.clear();
  // Reserves room only, it is no limit: a fifth waiting result still fits, after a reallocation.
  interstitialResults.reserve(kResultCapacity);
  rewardAdResults.clear();
  rewardAdResults.reserve(kResultCapacity);
  _rewardedAdResultTemp.Reset();

  // Makes a repeated Init replace the earlier handler instead of adding a second one.
  Drop(_initSubscriptions);
  // Hooked up before InitializeSdk, so the event finds its handler however soon it is raised.
  Subscribe(_initSubscriptions, Sdk().OnSdkInitializedEvent, [this] { OnSdkInitialized(); });
  Sdk().SetSdkKey(_config.sdkKey);
  Sdk().InitializeSdk();
}

bool AdService::IsRewardedAdReady() const { return Sdk().IsRewardedAdReady(_rewardedAdUnitId); }

bool AdService::IsInterstitialReady() const { return Sdk().IsInterstitialReady(_interstitialAdUnitId); }

bool AdService::ShowRewardedAd(const std::string& senderName) {
  if (!IsRewardedAdReady()) return false;
  Sdk().ShowRewardedAd(_rewardedAdUnitId);
  // Must be set before a closing event reads it. isComplete is left alone here and relies on the
  // Reset in FinishRewardedAd after the previous ad.
  _rewardedAdResultTemp.senderName = senderName;
  ReportAd("ad_show", kRewardedKind, senderName, "");
  return true;
}

bool AdService::ShowInterstitial(const std::string& senderName) {
  if (!IsInterstitialReady()) return false;
  Sdk().ShowInterstitial(_interstitialAdUnitId);
  _interstitialResultTemp.senderName = senderName;
  ReportAd("ad_show", kInterstitialKind, senderName, "");
  return true;
}

void AdService::ShowMediationDebugger() { Sdk().ShowMediationDebugger(); }

void AdService::ReportAd(const char* event, const char* kind, const std::string& placement, const char* outcome) {
  // A reporter set on the service wins over the process's one; with neither, the event is dropped
  // and the ad flow goes on.
  engine::IAnalyticsReporter* reporter = analytics ? analytics : engine::AnalyticsSdk::Instance();
  if (!reporter) return;
  engine::AnalyticsParams params{{"kind", std::string(kind)}, {"placement", placement}};
  // "ad_show" passes an empty outcome and so carries no such parameter. The pointer is
  // dereferenced, so it must not be null.
  if (*outcome) params.emplace_back("outcome", std::string(outcome));
  reporter->ReportEvent(event, params);
}

const char* AdService::ClosedOutcome(bool rewardEarned) {
  // Tested first, so a rewarded ad closed early is reported as "skipped" even if its reward was
  // earned; the queued result still carries the reward.
  if (Sdk().LastAdClosedEarly()) return "skipped";
  return rewardEarned ? "completed" : "incomplete";
}

float AdService::RetryDelay(int retryAttempt) {
  // Computes 2^attempt: attempt 1 gives 2 s, 3 gives 8 s, and 7 is clamped to 6 and gives 64 s.
  // Zero or a negative attempt gives 1 s, which the failure handlers do not reach because they
  // count up first.
  return std::ldexp(1.0f, std::clamp(retryAttempt, 0, kMaxRetryExponent));
}

void AdService::OnSdkInitialized() {
  InitializeInterstitialAds();
  InitializeRewardedAds();
  engine::Log::Info("Admed| Initialized");
}

// ---------------------------------------------------------------- interstitials

void AdService::InitializeInterstitialAds() {
  // Without this, a second initialized event would leave two sets of handlers, and each closed ad
  // would be queued twice.
  Drop(_interstitialSubscriptions);
  engine::AdKindEvents& events = Sdk().Interstitial;
  Subscribe(_interstitialSubscriptions, events.OnAdLoadedEvent,
            [this](const std::string& id) { OnInterstitialLoaded(id); });
  Subscribe(_interstitialSubscriptions, events.OnAdLoadFailedEvent,
            [this](const std::string& id, int code) { OnInterstitialFailed(id, code); });
  Subscribe(_interstitialSubscriptions, events.OnAdDisplayFailedEvent,
            [this](const std::string& id, int code) { OnInterstitialDisplayFailed(id, code); });
  Subscribe(_interstitialSubscriptions, events.OnAdHiddenEvent,
            [this](const std::string& id) { OnInterstitialHidden(id); });
  // Comes after the subscriptions, so the outcome of this first load is not missed.
  LoadInterstitial();
}

void AdService::LoadInterstitial() { Sdk().LoadInterstitial(_interstitialAdUnitId); }

void AdService::OnInterstitialLoaded(const std::string&) {
  // Ends the run of failures: the next failed load waits 2 s again.
  _interstitialRetryAttempt = 0;
  engine::Log::Info("Admed| OnInterstitialLoaded");
}

void AdService::OnInterstitialFailed(const std::string& adUnitId, int errorCode) {
  ++_interstitialRetryAttempt;
  // The wait gives the SDK time between attempts; if the retry fails too, this handler runs again
  // with a longer delay.
  Invoke(std::string(kLoadInterstitial), RetryDelay(_interstitialRetryAttempt));
  engine::Log::Info("Admed| OnInterstitialFailed id={}; errorCode={}", adUnitId, errorCode);
}

// The SDK has used the ad up without showing it: the requester still gets its answer (an
// interstitial result pays out as if no ad had been loaded) and a fresh ad is loaded, so
// neither the results screen nor the next request waits for an ad that never comes.
void AdService::OnInterstitialDisplayFailed(const std::string& adUnitId, int errorCode) {
  engine::Log::Info("Admed| OnInterstitialDisplayFailed id={}; errorCode={}", adUnitId, errorCode);
  ReportAd("ad_close", kInterstitialKind, _interstitialResultTemp.senderName, "failed");
  LoadInterstitial();
  interstitialResults.push_back(_interstitialResultTemp);
}

void AdService::OnInterstitialHidden(const std::string&) {
  // An interstitial has no reward to miss, so true is passed and the outcome is either "completed"
  // or "skipped".
  ReportAd("ad_close", kInterstitialKind, _interstitialResultTemp.senderName, ClosedOutcome(true));
  LoadInterstitial();
  interstitialResults.push_back(_interstitialResultTemp);
}

// ---------------------------------------------------------------- rewarded ads

void AdService::InitializeRewardedAds() {
  Drop(_rewardedSubscriptions);
  engine::AdKindEvents& events = Sdk().Rewarded;
  Subscribe(_rewardedSubscriptions, events.OnAdLoadedEvent,
            [this](const std::string& id) { OnRewardedAdLoaded(id); });
  Subscribe(_rewardedSubscriptions, events.OnAdLoadFailedEvent,
            [this](const std::string& id, int code) { OnRewardedAdFailed(id, code); });
  Subscribe(_rewardedSubscriptions, events.OnAdDisplayFailedEvent,
            [this](const std::string& id, int code) { OnRewardedAdDisplayFailed(id, code); });
  // Displayed and clicked change nothing; the service listens like the SDK expects.
  Subscribe(_rewardedSubscriptions, events.OnAdDisplayedEvent, [](const std::string&) {});
  Subscribe(_rewardedSubscriptions, events.OnAdClickedEvent, [](const std::string&) {});
  Subscribe(_rewardedSubscriptions, events.OnAdHiddenEvent,
            [this](const std::string& id) { OnRewardedAdHidden(id); });
  // Only the fact that a reward came counts; its contents are ignored.
  Subscribe(_rewardedSubscriptions, events.OnAdReceivedRewardEvent,
            [this](const std::string& id, const engine::AdReward&) { OnRewardedAdReceivedReward(id); });
  LoadRewardedAd();
}

void AdService::LoadRewardedAd() { Sdk().LoadRewardedAd(_rewardedAdUnitId); }

void AdService::OnRewardedAdLoaded(const std::string&) {
  _rewardedAdRetryAttempt = 0;
  engine::Log::Info("Admed| OnRewardedAdLoaded");
}

void AdService::OnRewardedAdFailed(const std::string& adUnitId, int errorCode) {
  ++_rewardedAdRetryAttempt;
  Invoke(std::string(kLoadRewardedAd), RetryDelay(_rewardedAdRetryAttempt));
  engine::Log::Info("Admed| OnRewardedAdFailed id={}; errorCode={}", adUnitId, errorCode);
}

// As for interstitials: the requester is answered (no reward) and a new ad is loaded.
void AdService::OnRewardedAdDisplayFailed(const std::string& adUnitId, int errorCode) {
  engine::Log::Info("Admed| OnRewardedAdDisplayFailed id={}; errorCode={}", adUnitId, errorCode);
  // FinishRewardedAd queues the record as it stands, so the flag is cleared here in case it was
  // set.
  _rewardedAdResultTemp.isComplete = false;
  ReportAd("ad_close", kRewardedKind, _rewardedAdResultTemp.senderName, "failed");
  FinishRewardedAd();
}

void AdService::OnRewardedAdHidden(const std::string&) {
  // Reported before FinishRewardedAd, which wipes the sender and the reward flag that this line
  // reads.
  ReportAd("ad_close", kRewardedKind, _rewardedAdResultTemp.senderName, ClosedOutcome(_rewardedAdResultTemp.isComplete));
  FinishRewardedAd();
}

// Counts for the current ad only if it arrives before the hidden event, which queues the record
// and resets it.
void AdService::OnRewardedAdReceivedReward(const std::string&) { _rewardedAdResultTemp.isComplete = true; }

void AdService::FinishRewardedAd() {
  LoadRewardedAd();
  // The list takes a copy, so the Reset below leaves the queued result intact and the next ad
  // starts with no sender and no reward.
  rewardAdResults.push_back(_rewardedAdResultTemp);
  _rewardedAdResultTemp.Reset();
}

// ---------------------------------------------------------------- behaviour

bool AdService::InvokeMethod(std::string_view method) {
  if (method == kLoadInterstitial) {
    LoadInterstitial();
    return true;
  }
  if (method == kLoadRewardedAd) {
    LoadRewardedAd();
    return true;
  }
  // False tells the caller that this behaviour has no method of that name.
  return false;
}

void AdService::OnDestroy() {
  Drop(_initSubscriptions);
  Drop(_interstitialSubscriptions);
  Drop(_rewardedSubscriptions);
  // The locator only points at this behaviour; it must not keep pointing once it is gone.
  if (Kestrum::Service<AdService>::Get(false) == this) Kestrum::Service<AdService>::Reset();
}

void AdService::Drop(Unsubscribers& subscriptions) {
  // Clearing after the undos makes a second Drop harmless, and an empty list does nothing.
  for (const auto& unsubscribe : subscriptions) unsubscribe();
  subscriptions.clear();
}

}  // namespace Client
