/*
 * Plays an ad SDK inside the process: loads and displays are answered from scripted outcomes or
 * the settings, not from a network. Calls change the state of the ad units and queue their events
 * with a due time; a hook at the start of the frame delivers what is due and ends the shown ad
 * once its time is up. The expected order is key, initialise, load, show; loading or showing too
 * early is answered with a failure event. One ad at most is on screen, and a bounded history
 * records what happened.
 */
#include "engine/sdk/AdMediationSdk.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Loop.h"

namespace engine {
namespace {

const char* KindName(AdKind kind) { return kind == AdKind::Rewarded ? "rewarded" : "interstitial"; }
// Index into loadScripts_ and displayScripts_, which keep a separate script for each kind.
int KindSlot(AdKind kind) { return kind == AdKind::Rewarded ? 1 : 0; }

// The SDK keeps real time: while its ad is on screen the game's clock stands still.
float Now() { return Time::unscaledTime; }

}  // namespace

// Built on the first call, which is also when the frame hook is added; no events are delivered
// before that.
AdMediationSdk& AdMediationSdk::Get() {
  static AdMediationSdk sdk;
  return sdk;
}

AdMediationSdk::AdMediationSdk() {
  // Events reach the game between frames: at the start of each frame, before any behaviour.
  Loop::AddHook(LoopPhase::Input, [this] { DeliverDueEvents(); }, 100);
}

// Also drops all event handlers, so listeners must subscribe again. The frame hook stays, and
// adding it again would deliver twice per frame.
void AdMediationSdk::Reset() {
  settings = Settings{};
  sdkKey_.clear();
  initializing_ = false;
  initialized_ = false;
  units_.clear();
  for (auto& script : loadScripts_) script.clear();
  for (auto& script : displayScripts_) script.clear();
  // Answers still on their way are dropped, so they cannot reach the next run.
  pending_.clear();
  showing_ = Showing{};
  lastClosedEarly_ = false;
  debuggerShowing_ = false;
  debuggerOpenCount_ = 0;
  history_.clear();
  OnSdkInitializedEvent.Clear();
  Interstitial.Clear();
  Rewarded.Clear();
}

// Replaces what is left of the earlier script. Each accepted load after initialisation takes one
// outcome, then settings.defaultLoad applies.
void AdMediationSdk::ScriptLoads(AdKind kind, std::vector<AdOutcome> outcomes) {
  auto& script = loadScripts_[KindSlot(kind)];
  script.assign(outcomes.begin(), outcomes.end());
}

// One outcome is used per Show that passes its checks; when the script runs out, displays succeed.
void AdMediationSdk::ScriptDisplays(AdKind kind, std::vector<AdOutcome> outcomes) {
  auto& script = displayScripts_[KindSlot(kind)];
  script.assign(outcomes.begin(), outcomes.end());
}

// ---------------------------------------------------------------- initialisation

void AdMediationSdk::SetSdkKey(const std::string& key) {
  sdkKey_ = key;
  Note("set key");  // the key itself stays out of the history and the log
}

void AdMediationSdk::InitializeSdk() {
  if (initializing_ || initialized_) return;
  Note("initialize");
  if (sdkKey_.empty()) {
    Log::Error("AdSdk| no account key is set; the SDK stays uninitialised and serves no ads");
    // Neither flag is set, so a later call can still succeed once a key is there.
    return;
  }
  initializing_ = true;
  Queue(settings.initDelay, [this] {
    initializing_ = false;
    // Set before the event is raised, so a handler can load ads at once.
    initialized_ = true;
    Note("initialized");
    OnSdkInitializedEvent.Raise();
  });
}

// ---------------------------------------------------------------- loading

void AdMediationSdk::Load(AdKind kind, const std::string& adUnitId) {
  Note(fmt::format("load {}", KindName(kind)), adUnitId);
  Unit& unit = units_[adUnitId];
  unit.kind = kind;
  if (unit.loading) return;  // the running request answers for both
  unit.loading = true;
  // Decided when the load is asked for, not when it is answered: a load made before initialisation
  // fails even if initialisation ends during loadDelay.
  const AdOutcome outcome = initialized_ ? NextOutcome(loadScripts_[KindSlot(kind)], settings.defaultLoad)
                                         : AdOutcome::Failure(AdErrorCode::kNotInitialized);
  Queue(settings.loadDelay, [this, kind, adUnitId, outcome] {
    Unit& u = units_[adUnitId];
    // Cleared before the events, so a failure handler that calls Load again starts a new request
    // instead of being absorbed by this one.
    u.loading = false;
    if (outcome.ok) {
      u.ready = true;
      u.lastErrorCode = 0;
      Note("loaded", adUnitId);
      EventsOf(kind).OnAdLoadedEvent.Raise(adUnitId);
    } else {
      // Leaves ready alone: an ad loaded earlier can still be shown after a failed reload.
      u.lastErrorCode = outcome.errorCode;
      Note("load failed", adUnitId, outcome.errorCode);
      EventsOf(kind).OnAdLoadFailedEvent.Raise(adUnitId, outcome.errorCode);
    }
  });
}

bool AdMediationSdk::IsReady(AdKind kind, const std::string& adUnitId) const {
  // Uses find, so that asking about an unknown unit does not add it to the debugger's list.
  const auto it = units_.find(adUnitId);
  return it != units_.end() && it->second.kind == kind && it->second.ready;
}

AdOutcome AdMediationSdk::NextOutcome(std::deque<AdOutcome>& script, const AdOutcome& fallback) {
  if (script.empty()) return fallback;
  const AdOutcome next = script.front();
  script.pop_front();
  return next;
}

// ---------------------------------------------------------------- showing

void AdMediationSdk::Show(AdKind kind, const std::string& adUnitId) {
  Note(fmt::format("show {}", KindName(kind)), adUnitId);
  // Refusals come back as queued display-failed events, and the first check that fails picks the
  // code. A refusal here keeps a loaded ad, while a scripted failure below uses it up.
  if (!initialized_) return DisplayFailed(kind, adUnitId, AdErrorCode::kNotInitialized);
  if (showing_.active) return DisplayFailed(kind, adUnitId, AdErrorCode::kFullscreenAdAlreadyShowing);
  if (!IsReady(kind, adUnitId)) return DisplayFailed(kind, adUnitId, AdErrorCode::kAdNotReady);
  units_[adUnitId].ready = false;  // a loaded ad is shown once, whatever happens next
  const AdOutcome outcome = NextOutcome(displayScripts_[KindSlot(kind)], AdOutcome::Success());
  if (!outcome.ok) return DisplayFailed(kind, adUnitId, outcome.errorCode);

  // Active from this moment, before the displayed event goes out, so a second Show in the same
  // frame is refused. With showDuration 30 at time 100, the ad ends at 130.
  showing_ = Showing{true, kind, adUnitId, Now(), Now() + std::max(0.0f, settings.showDuration), false};
  Queue(0, [this, kind, adUnitId] {
    Note("displayed", adUnitId);
    EventsOf(kind).OnAdDisplayedEvent.Raise(adUnitId);
  });
}

void AdMediationSdk::DisplayFailed(AdKind kind, const std::string& adUnitId, int errorCode) {
  Queue(0, [this, kind, adUnitId, errorCode] {
    Note("display failed", adUnitId, errorCode);
    EventsOf(kind).OnAdDisplayFailedEvent.Raise(adUnitId, errorCode);
  });
}

float AdMediationSdk::RemainingTime() const {
  return showing_.active ? std::max(0.0f, showing_.endTime - Now()) : 0.0f;
}

void AdMediationSdk::ClickShownAd() {
  if (!showing_.active) return;
  // Copied now, because the ad may have closed and cleared showing_ by the time the event is
  // delivered.
  const AdKind kind = showing_.kind;
  const std::string adUnitId = showing_.adUnitId;
  Queue(0, [this, kind, adUnitId] {
    Note("clicked", adUnitId);
    EventsOf(kind).OnAdClickedEvent.Raise(adUnitId);
  });
}

float AdMediationSdk::ElapsedTime() const { return showing_.active ? Now() - showing_.startTime : 0.0f; }

float AdMediationSdk::TimeUntilClosable() const {
  // A rewarded ad can be closed at any time, at the cost of the reward; an interstitial must first
  // run for skipAfter seconds: with 5 set and 2 elapsed, 3 remain. Zero also means that no ad is
  // showing, so CanCloseShownAd checks that itself.
  if (!showing_.active || showing_.kind == AdKind::Rewarded) return 0.0f;
  return std::max(0.0f, settings.skipAfter - ElapsedTime());
}

bool AdMediationSdk::CanCloseShownAd() const { return showing_.active && TimeUntilClosable() <= 1e-6f; }

bool AdMediationSdk::CloseShownAd() {
  if (!CanCloseShownAd()) return false;
  if (showing_.endTime > Now() + 1e-6f) {
    showing_.closedEarly = true;
    Note(showing_.kind == AdKind::Rewarded ? "closed early" : "skipped", showing_.adUnitId);
  }
  // Only pulls the end forward; the next DeliverDueEvents finishes the ad and raises the hidden
  // event. A rewarded ad due to end at 130 and closed at 110 is marked early and earns nothing.
  showing_.endTime = std::min(showing_.endTime, Now());
  return true;
}

void AdMediationSdk::FinishShowing() {
  const Showing ended = showing_;
  // Cleared before the events, so a handler of the hidden event can show the next ad without being
  // refused.
  showing_ = Showing{};
  lastClosedEarly_ = ended.closedEarly;
  // The reward is raised before the hidden event, so the game already knows the result when the ad
  // goes away.
  if (ended.kind == AdKind::Rewarded && settings.viewerEarnsReward && !ended.closedEarly) {
    Note("reward received", ended.adUnitId);
    Rewarded.OnAdReceivedRewardEvent.Raise(ended.adUnitId, settings.reward);
  }
  Note("hidden", ended.adUnitId);
  EventsOf(ended.kind).OnAdHiddenEvent.Raise(ended.adUnitId);
}

// ---------------------------------------------------------------- debugger

void AdMediationSdk::ShowMediationDebugger() {
  debuggerShowing_ = true;
  ++debuggerOpenCount_;
  Note("debugger");
  Log::Info("AdSdk| mediation debugger opened");
}

std::vector<std::string> AdMediationSdk::DebuggerLines() const {
  std::vector<std::string> lines;
  lines.push_back(fmt::format("SDK: {}", initialized_ ? "initialised" : initializing_ ? "initialising" : "not initialised"));
  lines.push_back(fmt::format("account key: {}", sdkKey_.empty() ? "not set" : "set"));
  for (const auto& [id, unit] : units_) {
    // The first match wins: a unit with a loaded ad that is loading again reads as "ready".
    const char* state = showing_.active && showing_.adUnitId == id ? "showing"
                        : unit.ready                               ? "ready"
                        : unit.loading                             ? "loading"
                                                                   : "not loaded";
    std::string line = fmt::format("{} {}: {}", KindName(unit.kind), id, state);
    if (unit.lastErrorCode != 0) line += fmt::format(" (last error {})", unit.lastErrorCode);
    lines.push_back(std::move(line));
  }
  return lines;
}

// ---------------------------------------------------------------- delivery

void AdMediationSdk::Queue(float delay, std::function<void()> deliver) {
  // Even a zero delay waits for a DeliverDueEvents call, so a handler never runs inside the call
  // that caused it. Negative delays count as zero.
  pending_.push_back({Now() + std::max(0.0f, delay), std::move(deliver)});
}

void AdMediationSdk::DeliverDueEvents() {
  // Take the due events out first: handlers queue new ones, which wait for the next call.
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (auto& p : pending_) (p.due <= Now() + 1e-6f ? due : later).push_back(std::move(p));
  pending_ = std::move(later);
  // Late events go out in order of due time, and the stable sort keeps those due together in the
  // order they were queued.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  for (auto& p : due) p.deliver();
  // Checked after the handlers, so a displayed event that is due in this call goes out before the
  // hidden one.
  if (showing_.active && showing_.endTime <= Now() + 1e-6f) FinishShowing();
}

void AdMediationSdk::Note(std::string what, const std::string& adUnitId, int errorCode) {
  history_.push_back({Now(), std::move(what), adUnitId, errorCode});
  // The oldest entry goes first, which keeps the history at kHistoryLimit entries.
  if (history_.size() > kHistoryLimit) history_.pop_front();
}

}  // namespace engine
