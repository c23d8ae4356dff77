#include "engine/scene/Loop.h"

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

struct Hook {
  int id;
  LoopPhase phase;
  int order;
  std::function<void()> fn;
  bool removed = false;  // removed while a phase ran: skipped, erased when no phase runs
};

// The hooks sorted by order (equal orders in the order added). While a phase runs the list
// does not move: hooks added meanwhile wait in `added` and removed ones are only marked, so a
// running hook (even one that removes itself) stays where it is and no copy is needed.
struct Hooks {
  std::vector<Hook> list;
  std::vector<Hook> added;
  int running = 0;  // phases running (a render phase may run inside another)
  bool anyRemoved = false;
};

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}
int nextHookId = 1;
float fixedAccumulator = 0;

void SortByOrder(std::vector<Hook>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
}

// Once no phase runs: the marked hooks leave and the ones added meanwhile take their places.
void SettleHooks(Hooks& hooks) {
  if (hooks.anyRemoved) {
    hooks.list.erase(std::remove_if(hooks.list.begin(), hooks.list.end(), [](const Hook& h) { return h.removed; }),
                     hooks.list.end());
    hooks.anyRemoved = false;
  }
  if (hooks.added.empty()) return;
  for (Hook& h : hooks.added) hooks.list.push_back(std::move(h));
  hooks.added.clear();
  SortByOrder(hooks.list);
}

// Runs the hooks of `phase` that were registered when the phase began, in order. A hook may
// add or remove hooks: added ones run from the next phase on (so a hook of this phase from
// the next frame), removed ones no longer run.
void RunPhase(LoopPhase phase) {
  Hooks& hooks = TheHooks();
  ++hooks.running;
  const size_t n = hooks.list.size();  // the list neither grows nor moves while a phase runs
  for (size_t i = 0; i < n; ++i) {
    Hook& h = hooks.list[i];
    if (h.phase == phase && !h.removed) h.fn();
  }
  if (--hooks.running == 0) SettleHooks(hooks);
}

}  // namespace

int Loop::AddHook(LoopPhase phase, std::function<void()> hook, int order) {
  Hooks& hooks = TheHooks();
  const int id = nextHookId++;
  if (hooks.running > 0) {
    hooks.added.push_back({id, phase, order, std::move(hook)});
  } else {
    hooks.list.push_back({id, phase, order, std::move(hook)});
    SortByOrder(hooks.list);
  }
  return id;
}

void Loop::RemoveHook(int id) {
  Hooks& hooks = TheHooks();
  const auto same = [id](const Hook& h) { return h.id == id; };
  hooks.added.erase(std::remove_if(hooks.added.begin(), hooks.added.end(), same), hooks.added.end());
  if (hooks.running == 0) {
    hooks.list.erase(std::remove_if(hooks.list.begin(), hooks.list.end(), same), hooks.list.end());
    return;
  }
  for (Hook& h : hooks.list)
    if (h.id == id) {
      h.removed = true;
      hooks.anyRemoved = true;
    }
}

void Loop::RunRenderPhase() { RunPhase(LoopPhase::Render); }

void Loop::ResetClock() { fixedAccumulator = 0; }

void Loop::RunFrame(float dt) {
  SceneManager& sm = SceneManager::Get();
  Time::BeginFrame(dt);
  RunPhase(LoopPhase::Input);
  sm.StartPending();

  fixedAccumulator += Time::deltaTime;
  int steps = 0;
  const float frameDelta = Time::deltaTime;
  while (fixedAccumulator + 1e-6f >= Time::fixedDeltaTime && steps < maxFixedStepsPerFrame) {
    fixedAccumulator -= Time::fixedDeltaTime;
    ++steps;
    Time::inFixedStep = true;
    Time::deltaTime = Time::fixedDeltaTime;
    sm.FixedUpdate();
    RunPhase(LoopPhase::AfterFixedUpdate);
    Time::inFixedStep = false;
    Time::deltaTime = frameDelta;
  }
  if (steps == maxFixedStepsPerFrame) fixedAccumulator = std::min(fixedAccumulator, Time::fixedDeltaTime);

  sm.StartPending();
  sm.Update();
  sm.RunInvokesAndRoutines();
  RunPhase(LoopPhase::AfterUpdate);
  RunPhase(LoopPhase::Animation);
  sm.LateUpdate();
  RunPhase(LoopPhase::AfterLateUpdate);
  if (renderEnabled) RunPhase(LoopPhase::Render);
  sm.EndOfFrame();
  RunPhase(LoopPhase::EndOfFrame);
}

}  // namespace engine
