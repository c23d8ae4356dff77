#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The two kinds of full-screen ad the stand-in serves.
enum class AdKind { Interstitial, Rewarded };

// Error codes the stand-in reports with failed loads and failed displays.
namespace AdErrorCode {
inline constexpr int kNoFill = 204;                        // the network had no ad to give
inline constexpr int kNetworkError = -1000;                // the ad request did not get through
inline constexpr int kNotInitialized = -5601;              // load or show before initialisation finished
inline constexpr int kAdNotReady = -24;                    // show without a loaded ad
inline constexpr int kFullscreenAdAlreadyShowing = -23;    // show while another ad is on screen
}  // namespace AdErrorCode

// What a rewarded ad grants when the viewer watched it to the end.
struct AdReward {
  std::string label = "reward";
  int amount = 1;
};

// The outcome of one load or one display: success, or failure with an error code.
struct AdOutcome {
  bool ok = true;
  int errorCode = 0;
  static AdOutcome Success() { return {true, 0}; }
  static AdOutcome Failure(int code) { return {false, code}; }
};

// The subscribers of one SDK event. Handlers run in the order they were added; a handler may
// add or remove handlers (the change applies from the next raise).
template <class... Args>
class AdSdkEvent {
 public:
  using Handler = std::function<void(Args...)>;
  // Returns an id for Remove.
  int Add(Handler handler) {
    handlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
  }
  void Remove(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == id) {
        handlers_.erase(it);
        return;
      }
  }
  // Drops every handler; ids keep counting on, so an old id never removes a new handler.
  void Clear() { handlers_.clear(); }
  int Count() const { return static_cast<int>(handlers_.size()); }
  void Raise(const Args&... args) const {
    const auto snapshot = handlers_;  // handlers may subscribe or unsubscribe meanwhile
    for (const auto& [id, handler] : snapshot) handler(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 1;
};

// The events of one ad kind. Every handler gets the ad unit id first.
struct AdKindEvents {
  AdSdkEvent<std::string> OnAdLoadedEvent;
  AdSdkEvent<std::string, int> OnAdLoadFailedEvent;     // ad unit id, error code
  // Ad unit id, error code. A loaded ad that failed on its way to the screen is used up; one
  // refused because another ad is showing stays loaded.
  AdSdkEvent<std::string, int> OnAdDisplayFailedEvent;
  AdSdkEvent<std::string> OnAdDisplayedEvent;
  AdSdkEvent<std::string> OnAdClickedEvent;
  AdSdkEvent<std::string> OnAdHiddenEvent;  // once, after a displayed ad closed
  // Rewarded ads only; always before the hidden event of the same ad.
  AdSdkEvent<std::string, AdReward> OnAdReceivedRewardEvent;

  // Drops every subscriber (ids keep counting on, so an old id never removes a new handler).
  void Clear() {
    OnAdLoadedEvent.Clear();
    OnAdLoadFailedEvent.Clear();
    OnAdDisplayFailedEvent.Clear();
    OnAdDisplayedEvent.Clear();
    OnAdClickedEvent.Clear();
    OnAdHiddenEvent.Clear();
    OnAdReceivedRewardEvent.Clear();
  }
};

// Local stand-in for an ad mediation SDK: a working simulation with the operations and
// events a mediation SDK offers, process-wide and on the main thread only.
//
// Operations take effect at once; their events are queued and delivered between frames,
// at the start of the next frame (the frame loop's input phase calls DeliverDueEvents), so a
// handler never runs inside the game's pipeline. A load completes `settings.loadDelay`
// seconds of game time after it was asked for, with the next scripted outcome or the
// default one. A shown ad is an overlay (IsShowing, ShowingKind, RemainingTime) that the UI
// may draw; it hides itself after `settings.showDuration` seconds, or earlier when the
// viewer closes it: a rewarded ad at any time (then without its reward), an interstitial
// once `settings.skipAfter` seconds have passed. A rewarded ad that runs to its end grants
// its reward first, when `settings.viewerEarnsReward` is set. Without a drawn overlay
// (headless) an ad simply lasts its time.
//
// Its times are real time (Time::unscaledTime), so an ad ends while the game is paused.
//
// The account key is kept for the session and is never logged, recorded or shown.
class AdMediationSdk {
 public:
  struct Settings {
    float initDelay = 0.2f;    // seconds from InitializeSdk to the initialised event
    float loadDelay = 0.5f;    // seconds from a load request to its loaded or load failed event
    AdOutcome defaultLoad;     // outcome of a load when its kind's load script is used up
    float showDuration = 15;   // seconds a shown ad stays on screen before it hides itself
    float skipAfter = 5;       // seconds before an interstitial may be skipped
    bool viewerEarnsReward = true;  // a rewarded ad watched to its end grants the reward
    AdReward reward;
  };

  // One entry of the history: an operation the game called or an event delivered.
  struct Record {
    float time = 0;        // game time
    std::string what;      // "load", "loaded", "load failed", "show", "displayed", ...
    std::string adUnitId;  // empty for SDK-wide entries
    int errorCode = 0;     // for failures
  };

  // The process-wide instance; the first call hooks it into the frame loop.
  static AdMediationSdk& Get();

  // Back to the state of a fresh process: no key, not initialised, nothing loaded or
  // showing, no subscribers, no scripts, default settings, empty history (tests).
  void Reset();

  Settings settings;
  // Outcomes of the next loads of `kind`, in order; used up one per load.
  void ScriptLoads(AdKind kind, std::vector<AdOutcome> outcomes);
  // Outcomes of the next shows of `kind` that find a loaded ad, in order.
  void ScriptDisplays(AdKind kind, std::vector<AdOutcome> outcomes);

  // Initialisation -----------------------------------------------------------------------
  void SetSdkKey(const std::string& key);
  // Starts initialisation; the initialised event follows after settings.initDelay. Without
  // an account key the SDK logs an error and stays uninitialised. A second call is ignored.
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  bool HasSdkKey() const { return !sdkKey_.empty(); }
  AdSdkEvent<> OnSdkInitializedEvent;

  // Interstitials ------------------------------------------------------------------------
  AdKindEvents Interstitial;
  void LoadInterstitial(const std::string& adUnitId) { Load(AdKind::Interstitial, adUnitId); }
  bool IsInterstitialReady(const std::string& adUnitId) const { return IsReady(AdKind::Interstitial, adUnitId); }
  void ShowInterstitial(const std::string& adUnitId) { Show(AdKind::Interstitial, adUnitId); }

  // Rewarded ads -------------------------------------------------------------------------
  AdKindEvents Rewarded;
  void LoadRewardedAd(const std::string& adUnitId) { Load(AdKind::Rewarded, adUnitId); }
  bool IsRewardedAdReady(const std::string& adUnitId) const { return IsReady(AdKind::Rewarded, adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId) { Show(AdKind::Rewarded, adUnitId); }

  // Mediation debugger: an overlay listing the SDK's state and every ad unit it has seen.
  void ShowMediationDebugger();
  void CloseMediationDebugger() { debuggerShowing_ = false; }
  bool IsDebuggerShowing() const { return debuggerShowing_; }
  int DebuggerOpenCount() const { return debuggerOpenCount_; }
  // The debugger's text, one line per entry (the account key shows only as set or not set).
  std::vector<std::string> DebuggerLines() const;

  // The ad on screen -----------------------------------------------------------------------
  bool IsShowing() const { return showing_.active; }
  AdKind ShowingKind() const { return showing_.kind; }
  const std::string& ShowingAdUnitId() const { return showing_.adUnitId; }
  // Seconds until the ad on screen hides itself; 0 when none is showing.
  float RemainingTime() const;
  // Seconds the ad on screen has been showing; 0 when none is showing.
  float ElapsedTime() const;
  // Seconds until the viewer may close the ad on screen: 0 for a rewarded ad, the rest of
  // settings.skipAfter for an interstitial; 0 when none is showing.
  float TimeUntilClosable() const;
  bool CanCloseShownAd() const;
  // The viewer taps the ad on screen (the clicked event follows); ignored when none shows.
  void ClickShownAd();
  // The viewer closes (skips) the ad on screen now: it hides at the next delivery, and a
  // rewarded ad closed before its end grants no reward. False, and nothing changes, when
  // none shows or it may not be closed yet (an interstitial in its first skipAfter seconds).
  bool CloseShownAd();
  // Whether the last ad that hid was closed by the viewer before its end.
  bool LastAdClosedEarly() const { return lastClosedEarly_; }

  // Delivers every queued event that is due, in the order they were queued, then ends a
  // shown ad whose time is up. Events queued by the handlers wait for the next call.
  void DeliverDueEvents();

  // What happened so far (the most recent kHistoryLimit entries).
  const std::deque<Record>& History() const { return history_; }
  static constexpr size_t kHistoryLimit = 512;

 private:
  struct Unit {
    AdKind kind = AdKind::Interstitial;
    bool loading = false;
    bool ready = false;
    int lastErrorCode = 0;
  };
  struct Pending {
    float due = 0;
    std::function<void()> deliver;
  };
  struct Showing {
    bool active = false;
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    float startTime = 0;
    float endTime = 0;
    bool closedEarly = false;
  };

  AdMediationSdk();
  void Load(AdKind kind, const std::string& adUnitId);
  bool IsReady(AdKind kind, const std::string& adUnitId) const;
  void Show(AdKind kind, const std::string& adUnitId);
  void FinishShowing();
  void DisplayFailed(AdKind kind, const std::string& adUnitId, int errorCode);
  AdOutcome NextOutcome(std::deque<AdOutcome>& script, const AdOutcome& fallback);
  AdKindEvents& EventsOf(AdKind kind) { return kind == AdKind::Rewarded ? Rewarded : Interstitial; }
  void Queue(float delay, std::function<void()> deliver);
  void Note(std::string what, const std::string& adUnitId = {}, int errorCode = 0);

  std::string sdkKey_;
  bool initializing_ = false;
  bool initialized_ = false;
  std::map<std::string, Unit> units_;
  std::deque<AdOutcome> loadScripts_[2];
  std::deque<AdOutcome> displayScripts_[2];
  std::vector<Pending> pending_;
  Showing showing_;
  bool lastClosedEarly_ = false;
  bool debuggerShowing_ = false;
  int debuggerOpenCount_ = 0;
  std::deque<Record> history_;
};

}  // namespace engine
