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
};

std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;
  return hooks;
}
int nextHookId = 1;
float fixedAccumulator = 0;

// Runs the hooks of `phase` that were registered when the phase began, in order. A hook may
// add or remove hooks: added ones run from the next frame on, removed ones no longer run.
// The list is walked by id, not by index, because adding re-sorts it and removing shifts it.
void RunPhase(LoopPhase phase) {
  std::vector<int> due;
  for (const Hook& h : Hooks())
    if (h.phase == phase) due.push_back(h.id);
  for (const int id : due) {
    const auto& hooks = Hooks();
    const auto it = std::find_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; });
    if (it == hooks.end()) continue;  // removed by an earlier hook of this phase
    auto fn = it->fn;  // a copy: the hook may remove itself while it runs
    fn();
  }
}

}  // namespace

int Loop::AddHook(LoopPhase phase, std::function<void()> hook, int order) {
  auto& hooks = Hooks();
  const int id = nextHookId++;
  hooks.push_back({id, phase, order, std::move(hook)});
  std::stable_sort(hooks.begin(), hooks.end(), [](const Hook& a, const Hook& b) { return a.order < b.order; });
  return id;
}

void Loop::RemoveHook(int id) {
  auto& hooks = Hooks();
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; }), hooks.end());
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
