/*
 * Builds and drives a pipeline: systems and strip points are appended as steps, Init injects and
 * then initialises, and Run walks the steps and finishes with the end strips. systems_ owns the
 * systems, while steps_ holds raw pointers to them in run order. The injected_ and initialised_
 * flags let Add bring a late system up to the pipeline's current state.
 */
#include "engine/ecs/Systems.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine::ecs {

Systems& Systems::Add(std::unique_ptr<System> system) {
  if (!system) {
    Log::Error("Ecs| null system not added");
    return *this;
  }
  system->world = world_;
  system->systems = this;
  System* added = system.get();
  systems_.push_back(std::move(system));
  // The cast is done once here; a system without a run step keeps a null run, and Run passes over
  // it.
  steps_.push_back(Step{added, dynamic_cast<IRunSystem*>(added), -1});
  if (injected_) added->Inject(injector_);
  if (initialised_) {
    if (auto* init = dynamic_cast<IInitSystem*>(added)) init->Init();
  }
  return *this;
}

void Systems::AddStripPoint(int typeIndex, bool atEnd) {
  if (std::find(oneFrameTypes_.begin(), oneFrameTypes_.end(), typeIndex) != oneFrameTypes_.end()) {
    Log::Error("Ecs| one-frame type registered twice in a pipeline; the later strip point is ignored");
    return;
  }
  oneFrameTypes_.push_back(typeIndex);
  if (atEnd) {
    endStrips_.push_back(typeIndex);
  } else {
    // In the order A, strip, B, a component of this type added by A is gone before B runs, while
    // one added by B lasts until the strip in the next run.
    steps_.push_back(Step{nullptr, nullptr, typeIndex});
  }
}

void Systems::ResolveInjections() {
  injected_ = true;
  for (const auto& system : systems_) system->Inject(injector_);
}

void Systems::Init() {
  if (initialised_) {
    Log::Error("Ecs| pipeline initialised twice; the second Init is ignored");
    return;
  }
  if (!injected_) ResolveInjections();
  // Set before the loop so that Add initialises systems added from an Init; count leaves those
  // out, so the loop does not initialise them again.
  initialised_ = true;
  // By index: an init step may add systems, which are then initialised by Add.
  const size_t count = systems_.size();
  for (size_t i = 0; i < count; ++i) {
    if (auto* init = dynamic_cast<IInitSystem*>(systems_[i].get())) init->Init();
  }
}

void Systems::Run() {
  if (!initialised_) {
    Log::Error("Ecs| pipeline run before Init; initialising it first");
    Init();
  }
  // By index and by copy: a run step may add systems and so grow the list.
  for (size_t i = 0; i < steps_.size(); ++i) {
    const Step step = steps_[i];
    if (step.run != nullptr) {
      step.run->Run();
    } else if (step.system == nullptr) {
      world_->DelAll(step.stripType);
    }
  }
  for (size_t i = 0; i < endStrips_.size(); ++i) world_->DelAll(endStrips_[i]);
}

std::vector<Systems::Entry> Systems::Entries() const {
  std::vector<Entry> entries;
  entries.reserve(steps_.size() + endStrips_.size());
  for (const Step& step : steps_) entries.push_back(Entry{step.system, step.stripType, false});
  for (const int type : endStrips_) entries.push_back(Entry{nullptr, type, true});
  return entries;
}

void Systems::Destroy() {
  for (size_t i = 0; i < systems_.size(); ++i) {
    if (auto* destroy = dynamic_cast<IDestroySystem*>(systems_[i].get())) destroy->Destroy();
  }
  steps_.clear();
  endStrips_.clear();
  oneFrameTypes_.clear();
  // The systems are freed only after the last Destroy call, so one system's Destroy can still
  // reach another.
  systems_.clear();
  injector_.Clear();
  injected_ = false;
  initialised_ = false;
}

}  // namespace engine::ecs
