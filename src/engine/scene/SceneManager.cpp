/*
 * Runs the life cycle of scenes, game objects and components: builds and tears down scenes, wakes
 * and starts components, calls them in each phase and destroys them. A component passes through
 * OnAttached, Awaken and StartPending before ForEachRunning calls it. Destroy requests and
 * LoadScene only queue work, which EndOfFrame carries out. Scenes own their objects, while the
 * phase lists in running_ hold plain pointers that Unregister must null before a component is
 * freed. While suspendAwake_ is above zero nothing is woken; the code that brings it back to zero
 * wakes the finished batch.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// ---------------------------------------------------------------- scene

GameObject* Scene::FindRoot(std::string_view name) const {
  // Roots stand in creation order, so of several with the same name the oldest wins. During a bulk
  // teardown dead roots can still be listed, hence the IsAlive check.
  for (GameObject* o : roots_)
    if (o->name == name && o->IsAlive()) return o;
  return nullptr;
}

// Keeps roots_ sorted by sceneSlot_, so the slot must be set before the call. With roots in slots
// 0, 3 and 7, an object in slot 5 goes in before 7. Adding a root twice changes nothing.
void Scene::AddRoot(GameObject* o) {
  const auto at = std::lower_bound(roots_.begin(), roots_.end(), o->sceneSlot_,
                                   [](const GameObject* r, size_t slot) { return r->sceneSlot_ < slot; });
  if (at != roots_.end() && *at == o) return;
  roots_.insert(at, o);
}

void Scene::RemoveRoot(GameObject* o) {
  if (!roots_.empty() && roots_.back() == o) {  // an object given its parent as it is made
    roots_.pop_back();
    return;
  }
  const auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

// ---------------------------------------------------------------- registry and loading

SceneManager& SceneManager::Get() {
  static SceneManager instance;
  return instance;
}

// Both scenes exist from the start, so objects can be created before any scene is loaded.
SceneManager::SceneManager() : active_(std::make_unique<Scene>()), persistent_(std::make_unique<Scene>()) {
  persistent_->name_ = "DontDestroyOnLoad";
}

void SceneManager::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) const { return builders_.count(name) > 0; }

bool SceneManager::LoadScene(const std::string& name) {
  if (!IsRegistered(name)) {
    Log::Error("Scene| no scene is registered under the name \"{}\"", name);
    return false;
  }
  // Only the name is kept; EndOfFrame does the build. A second call in the same frame replaces the
  // first.
  pendingLoad_ = name;
  return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  if (!IsRegistered(name)) {
    Log::Error("Scene| no scene is registered under the name \"{}\"", name);
    return false;
  }
  // Tears down the active scene inside this call, so the caller must not touch objects of that
  // scene afterwards.
  Build(name);
  return true;
}

void SceneManager::Build(std::string name) {  // by value: callers pass pendingLoad_, cleared here
  pendingLoad_.clear();
  // Only the active scene goes; objects in the persistent scene survive the load.
  DestroyScene(*active_);
  active_ = std::make_unique<Scene>();
  active_->name_ = name;
  // Components attached by the builder are registered but not woken, so no Awake sees a half-built
  // scene.
  ++suspendAwake_;
  const Builder builder = builders_[name];  // a copy: the builder may register scenes
  builder(*active_);
  --suspendAwake_;
  // Copied out because Awake may create objects and so grow objects_ during the pass. Those
  // newcomers are woken as they are attached.
  std::vector<GameObject*> created;
  for (const auto& o : active_->objects_) created.push_back(o.get());
  AwakenAll(created);
  // By now Awake and OnEnable have run for the active objects, but Start waits for the next
  // StartPending.
  for (auto& callback : sceneLoaded) callback(*active_);
}

void SceneManager::DestroyScene(Scene& scene) {
  // While this is set, DestroyNow runs the callbacks but leaves the memory in the scene's list,
  // which is then freed in one go instead of erasing and renumbering for each object.
  bulkDestroy_ = true;
  // OnDestroy callbacks may create objects in the dying scene: go again until none is left.
  for (bool any = true; any;) {
    any = false;
    for (GameObject* root : scene.RootObjects())
      if (root->IsAlive()) {
        DestroyNow(root);
        any = true;
      }
  }
  bulkDestroy_ = false;
  scene.roots_.clear();
  scene.objects_.clear();
}

void SceneManager::Reset() {
  // The scenes go first, while the queues still work: whatever their OnDestroy callbacks schedule
  // is thrown away by the clears below. The persistent scene is emptied but kept.
  DestroyScene(*active_);
  DestroyScene(*persistent_);
  builders_.clear();
  pendingLoad_.clear();
  invokes_.clear();
  routines_.clear();
  destroys_.clear();
  pendingStart_.clear();
  for (auto& lists : running_) lists.clear();
  sceneLoaded.clear();
  active_ = std::make_unique<Scene>();
}

// ---------------------------------------------------------------- objects

GameObject* SceneManager::NewObject(std::string name, Transform* parent) {
  auto go = std::unique_ptr<GameObject>(new GameObject());
  go->name = std::move(name);
  GameObject* raw = go.get();
  // A child joins its parent's scene, which need not be the active one: a child of a persistent
  // object is persistent too.
  Scene* scene = parent ? parent->gameObject()->scene_ : active_.get();
  raw->scene_ = scene;
  raw->sceneSlot_ = scene->objects_.size();
  // Listed in the scene before the transform is added, because SetParent below may move the object
  // out of the roots or report changes that rely on its scene and slot.
  scene->objects_.push_back(std::move(go));
  scene->roots_.push_back(raw);  // the newest object: last in order; a parent takes it out again
  raw->transform_ = raw->AddComponent<Transform>();
  static_cast<Component*>(raw->transform_)->transform_ = raw->transform_;
  if (parent) raw->transform_->SetParent(parent, false);
  return raw;
}

// Takes the object out of its scene and gives up the list's ownership without deleting it, so the
// caller must already hold the pointer in a unique_ptr. Does nothing if the slot does not hold
// this object.
void SceneManager::RemoveFromScene(GameObject* o) {
  auto& list = o->scene_->objects_;
  const size_t slot = o->sceneSlot_;
  if (slot >= list.size() || list[slot].get() != o) return;
  // Must come before the slots below are renumbered. Every later slot then drops by one, which
  // leaves the remaining roots sorted.
  o->scene_->RemoveRoot(o);
  // Keep creation order (it is the order of roots and of loading): erase in place.
  list[slot].release();
  list.erase(list.begin() + static_cast<long>(slot));
  for (size_t i = slot; i < list.size(); ++i) list[i]->sceneSlot_ = i;
}

// Moves the object and its subtree to the end of the target's list. No component callback runs
// here and the phase lists stay as they are, since they are not kept per scene.
void SceneManager::MoveToScene(GameObject* o, Scene* target) {
  if (o->scene_ == target) return;
  std::unique_ptr<GameObject> owned(o);
  Scene* from = o->scene_;
  RemoveFromScene(o);
  (void)from;
  o->scene_ = target;
  // The new slot must be known before AddRoot, which sorts by it.
  o->sceneSlot_ = target->objects_.size();
  target->objects_.push_back(std::move(owned));
  if (!o->transform()->parent()) target->AddRoot(o);
  for (Transform* child : o->transform()->children()) MoveToScene(child->gameObject(), target);
}

void SceneManager::RootChanged(GameObject* o, bool nowRoot) {
  if (nowRoot)
    o->scene_->AddRoot(o);
  else
    o->scene_->RemoveRoot(o);
}

void SceneManager::OnAttached(Component* c) {
  c->creationSeq_ = nextSeq_++;
  if (c->typeId_ < 0) c->typeId_ = scene_internal::ComponentTypeIdOf(*c);  // its class's callbacks are not known: all
  if (!c->receivesFrameCallbacks) c->phases_ = 0;
  // The bucket key is remembered apart from executionOrder, which may change later; Unregister
  // needs the key under which the component was filed.
  c->registryOrder_ = c->executionOrder;
  Enlist(c);
  if (suspendAwake_ == 0 && c->owner_->activeInHierarchy()) Awaken(c);
}

// Puts the component in the list of each phase its class has a callback for, in the bucket
// of its execution order.
void SceneManager::Enlist(Component* c) {
  // Bit 0 stands for FixedUpdate, bit 1 for Update and bit 2 for LateUpdate. With phases_ equal to
  // 5 the component is listed for the first and the last.
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    if (!(c->phases_ & (1 << phase))) continue;
    auto& bucket = running_[phase][c->registryOrder_];
    c->registrySlot_[phase] = bucket.size();
    bucket.push_back(c);
  }
}

// Gives Awake once in a component's life, and OnEnable once per enabled period. The flags are set
// before the callbacks, so a callback that comes back here does not get a second call.
void SceneManager::Awaken(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // Checked afresh because Awake may have disabled the component or deactivated its object.
  if (c->IsAlive() && c->enabled_ && !c->enabledCalled_ && c->owner_->activeInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
  // Waking again before the first Start adds a second entry; StartPending skips it because
  // started_ is set by then.
  if (!c->started_) pendingStart_.emplace_back(c);
}

void SceneManager::AwakenAll(const std::vector<GameObject*>& objects) {
  std::vector<Component*> comps;
  for (GameObject* o : objects)
    if (o->IsAlive() && o->activeInHierarchy())
      for (const auto& c : o->components_) comps.push_back(c.get());
  // A stable sort: components of equal order wake in the order their objects were passed in, and
  // within an object in the order attached.
  std::stable_sort(comps.begin(), comps.end(),
                   [](const Component* a, const Component* b) { return a->executionOrder < b->executionOrder; });
  // Weak handles, because one component's Awake may destroy another that is still waiting in this
  // list.
  std::vector<Ref<Component>> refs(comps.begin(), comps.end());
  for (auto& r : refs)
    if (Component* c = r.get(); c && c->owner_->activeInHierarchy()) Awaken(c);
}

void SceneManager::ActivationChanged(GameObject* root, bool nowActive) {
  // Collect first: callbacks may change the hierarchy.
  std::vector<Ref<Component>> comps;
  std::vector<Transform*> stack{root->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject* go = t->gameObject();
    // A descendant switched off by its own flag was inactive before and stays so; its whole
    // subtree is left out.
    if (t != root->transform() && !go->activeSelf_) continue;
    for (const auto& c : go->components_) comps.emplace_back(c.get());
    // Pushed in reverse so that the first child is popped first: parents come before children, and
    // siblings keep their order.
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c) continue;
    if (nowActive) {
      // During a build or a copy the waking is left to AwakenAll.
      if (suspendAwake_ == 0 && c->owner_->activeInHierarchy()) Awaken(c);
    } else {
      // Deactivation ends routines for good; activating again does not resume them. Pending
      // invocations are left in place.
      StopRoutines(c);
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
  }
}

void SceneManager::EnabledChanged(Component* c, bool nowEnabled) {
  // Before Awake, or under an inactive object, only the enabled flag counts; Awaken reads it
  // later.
  if (!c->awoken_ || !c->owner_ || !c->owner_->activeInHierarchy()) return;
  if (nowEnabled && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_) pendingStart_.emplace_back(c);
  } else if (!nowEnabled && c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

// ---------------------------------------------------------------- copies

GameObject* SceneManager::CloneTree(const GameObject* original, Transform* parent, CloneMap& map,
                                    std::vector<Component*>& copies) {
  GameObject* copy = NewObject(original->name, parent);
  copy->tag = original->tag;
  copy->SetLayer(original->layer());
  copy->activeSelf_ = original->activeSelf_;
  map.Add(original, copy);
  map.Add(original->transform(), copy->transform());
  Transform* t = copy->transform();
  t->localPosition_ = original->transform()->localPosition_;
  t->localRotation_ = original->transform()->localRotation_;
  t->localScale_ = original->transform()->localScale_;
  // The pose was written straight into the fields, so the cached values derived from it must be
  // marked stale by hand.
  t->localAxesDirty_ = true;
  t->worldDirty_ = true;
  for (const auto& c : original->components_) {
    // NewObject has already made the copy's transform.
    if (c.get() == original->transform() || c->destroyRequested_) continue;
    std::unique_ptr<Component> cc = c->Clone();
    if (!cc) continue;
    // The copy begins its own life cycle, whatever state the original had reached.
    cc->awoken_ = cc->started_ = cc->enabledCalled_ = false;
    Component* raw = cc.get();
    copy->Attach(std::move(cc));
    map.Add(c.get(), raw);
    copies.push_back(raw);
  }
  for (Transform* child : original->transform()->children())
    if (!child->gameObject()->destroyRequested_) CloneTree(child->gameObject(), t, map, copies);
  return copy;
}

GameObject* SceneManager::InstantiateImpl(const GameObject* original, Transform* parent, bool keepLocal,
                                          const glm::vec3* pos, const glm::quat* rot) {
  if (!original) return nullptr;
  CloneMap map;
  std::vector<Component*> copies;
  ++suspendAwake_;
  // Built without a parent even when one is given: if the parent lies inside the original, the
  // growing copy would otherwise turn up among the children still being copied.
  GameObject* copy = CloneTree(original, nullptr, map, copies);
  Transform* t = copy->transform();
  // Take an original at local x 1 under a parent at x 5, without rotation or scaling. With no new
  // parent the copy lands at world x 6. With a parent at x 10 and keepLocal it keeps local x 1 and
  // lands at 11.
  if (!keepLocal) {
    t->SetPositionAndRotation(pos ? *pos : original->transform()->position(),
                              rot ? *rot : original->transform()->rotation());
  }
  if (parent) t->SetParent(parent, !keepLocal);
  // Runs once the whole tree exists, so the map can lead from any copied original to its copy, and
  // before the first Awake.
  for (Component* c : copies) c->OnCloned(map);
  --suspendAwake_;
  // Still above zero when called from a scene builder or within another copy; the outer caller
  // then does the waking.
  if (suspendAwake_ == 0) {
    std::vector<GameObject*> created;
    std::vector<Transform*> stack{t};
    while (!stack.empty()) {
      Transform* x = stack.back();
      stack.pop_back();
      created.push_back(x->gameObject());
      for (Transform* ch : x->children()) stack.push_back(ch);
    }
    AwakenAll(created);
  }
  return copy;
}

// ---------------------------------------------------------------- destruction

void SceneManager::RequestDestroy(GameObject* o, float delay) {
  if (!o->IsAlive()) return;
  // A negative delay counts as zero. With a delay of 2 at time 10 the object goes in the first
  // EndOfFrame at time 12 or later. Repeated requests do no harm, as the handle reads null after
  // the first.
  destroys_.push_back({o, nullptr, Time::time + std::max(0.0f, delay)});
}

void SceneManager::RequestDestroy(Component* c) {
  // The transform cannot be removed alone, because the object relies on having one.
  if (!c->IsAlive() || c == c->gameObject()->transform()) return;
  destroys_.push_back({nullptr, c, Time::time});
}

void SceneManager::DestroyComponentNow(Component* c) {
  if (!c->IsAlive()) return;
  c->destroyRequested_ = true;
  StopRoutines(c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
  // A component that never had Awake gets no OnDestroy either.
  if (c->awoken_) c->OnDestroy();
  c->Kill();
  Unregister(c);
  auto& comps = c->owner_->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->get() == c) {
      // Read before the erase, which frees the component. The count undoes the one added in
      // Attach.
      const bool listened = c->listensToTransform_;
      Transform* t = c->owner_->transform();
      comps.erase(it);
      if (listened) t->ListenersChanged(-1);
      break;
    }
}

void SceneManager::DestroyNow(GameObject* o) {
  if (!o->IsAlive()) return;
  // Children first, last child first, so a parent's callbacks still see nothing of them.
  o->destroyRequested_ = true;
  while (!o->transform()->children().empty()) DestroyNow(o->transform()->children().back()->gameObject());
  // Two passes in reverse order of attachment: no component of the object is killed until all have
  // had their OnDisable. The transform, attached first, goes last.
  for (auto it = o->components_.rbegin(); it != o->components_.rend(); ++it) {
    Component* c = it->get();
    c->destroyRequested_ = true;
    StopRoutines(c);
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (auto it = o->components_.rbegin(); it != o->components_.rend(); ++it) {
    Component* c = it->get();
    if (c->awoken_) c->OnDestroy();
    c->Kill();
  }
  // Null the registry entries before the memory goes.
  for (const auto& c : o->components_) Unregister(c.get());
  // Also shortens the parent's child list, on which the loop over the children above depends to
  // come to an end.
  o->transform()->DetachFromParent();
  o->Kill();
  if (bulkDestroy_) return;  // the scene's list frees it
  // Takes ownership before the list lets go; the object is freed on return, after RemoveFromScene
  // has finished with it.
  std::unique_ptr<GameObject> owned(o);
  RemoveFromScene(o);
}

// Execution order may be set after the component was attached: it takes effect when the
// component starts, before its first per-frame callback.
void SceneManager::Rebucket(Component* c) {
  if (c->executionOrder == c->registryOrder_ || c->phases_ == 0) return;
  Unregister(c);
  c->registryOrder_ = c->executionOrder;
  Enlist(c);
}

// Leaves a null in the list instead of erasing, so a running ForEachRunning and the slots of other
// components stay valid. A slot of SIZE_MAX means the component is not listed for that phase.
void SceneManager::Unregister(Component* c) {
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    size_t& slot = c->registrySlot_[phase];
    if (slot == SIZE_MAX) continue;
    auto it = running_[phase].find(c->registryOrder_);
    if (it != running_[phase].end() && slot < it->second.size() && it->second[slot] == c) {
      it->second[slot] = nullptr;
      registryHasHoles_ = true;
    }
    slot = SIZE_MAX;
  }
}

// ---------------------------------------------------------------- per-frame callbacks

template <class F>
void SceneManager::ForEachRunning(int phase, F&& callback) {
  for (auto& [order, list] : running_[phase]) {
    const size_t n = list.size();  // components added meanwhile wait for the next frame
    for (size_t i = 0; i < n; ++i) {
      // Read by index each time, since a callback may add components and make the vector
      // reallocate.
      Component* c = list[i];
      if (c && c->started_ && c->enabledCalled_ && c->IsAlive() && !c->destroyRequested_) callback(c);
    }
  }
}

void SceneManager::StartPending() {
  // Starting may create objects that need starting too; they wait for the next pass.
  std::vector<Ref<Component>> pending;
  pending.swap(pendingStart_);
  std::stable_sort(pending.begin(), pending.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
    const Component* x = a.get();
    const Component* y = b.get();
    // Dead handles sort behind the living ones, which keeps the ordering consistent for the sort.
    if (!x || !y) return x != nullptr;
    return x->executionOrder < y->executionOrder;
  });
  for (auto& r : pending) {
    Component* c = r.get();
    if (!c || c->started_ || c->destroyRequested_) continue;
    // An inactive or disabled one leaves the list: activating or enabling it puts it back
    // (Awaken, EnabledChanged), so hidden screens are not looked at every frame.
    if (!c->isActiveAndEnabled()) continue;
    // Set before Start, and after the component has moved to its final bucket.
    c->started_ = true;
    Rebucket(c);
    c->Start();
  }
}

void SceneManager::FixedUpdate() {
  ForEachRunning(0, [](Component* c) { c->FixedUpdate(); });
}

void SceneManager::Update() {
  ForEachRunning(1, [](Component* c) { c->Update(); });
}

void SceneManager::LateUpdate() {
  ForEachRunning(2, [](Component* c) { c->LateUpdate(); });
}

void SceneManager::RunInvokesAndRoutines() {
  // Invocations due by now, earliest first; new ones scheduled meanwhile wait.
  std::vector<PendingInvoke> due;
  for (auto it = invokes_.begin(); it != invokes_.end();) {
    // The small tolerance lets an entry run on time despite float rounding.
    if (it->due <= Time::time + 1e-6f) {
      due.push_back(std::move(*it));
      it = invokes_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const PendingInvoke& a, const PendingInvoke& b) {
    // Entries due at the same time run in the order they were scheduled: dues 1.0, 0.5 and 1.0
    // with seq 4, 9 and 7 run as 9, 4, 7.
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& inv : due) {
    Component* c = inv.target.get();
    if (!c || c->destroyRequested_) continue;
    if (!c->InvokeMethod(inv.method))
      Log::Error("Scene| {} has no method \"{}\" to invoke", c->gameObject()->name, inv.method);
  }

  // Routines started during this pass lie beyond n and wait for the next one.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RunningRoutine& r = routines_[i];
    Component* c = r.owner.get();
    if (!c || !r.routine || r.resumeAt > Time::time + 1e-6f) continue;
    if (!c->owner_->activeInHierarchy()) {
      r.routine = nullptr;
      continue;
    }
    Routine step = r.routine;  // the call may add routines and move the vector
    const float wait = step();
    // Looked up again after the call. An empty routine here means the step stopped its own
    // routines, so it must not be scheduled again. A wait of 0 resumes in the next frame, a
    // negative one ends it.
    RunningRoutine& again = routines_[i];
    if (wait < 0 || !again.routine)
      again.routine = nullptr;
    else
      again.resumeAt = Time::time + wait;
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RunningRoutine& r) { return !r.routine || !r.owner; }),
                  routines_.end());
}

void SceneManager::StopRoutines(Component* c) {
  // Only emptied, not erased, so the indices in RunInvokesAndRoutines hold; that pass removes the
  // entries at its end.
  for (auto& r : routines_)
    if (r.owner.get() == c) r.routine = nullptr;
}

void SceneManager::CompactRegistry() {
  if (!registryHasHoles_) return;
  for (int phase = 0; phase < kPhaseCount; ++phase)
    for (auto& [order, list] : running_[phase]) {
      // Closing the gaps shifts the entries, so slots are written again: in a list of a, null, b
      // the slot of b goes from 2 to 1.
      list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
      for (size_t i = 0; i < list.size(); ++i) list[i]->registrySlot_[phase] = i;
    }
  registryHasHoles_ = false;
}

void SceneManager::EndOfFrame() {
  // Moved out first, because OnDestroy may request more destruction; such requests wait for the
  // next EndOfFrame.
  std::vector<PendingDestroy> due;
  for (auto it = destroys_.begin(); it != destroys_.end();) {
    if (it->due <= Time::time + 1e-6f) {
      due.push_back(std::move(*it));
      it = destroys_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& d : due) {
    if (GameObject* o = d.object.get()) DestroyNow(o);
    if (Component* c = d.component.get()) DestroyComponentNow(c);
  }
  if (!pendingLoad_.empty()) Build(pendingLoad_);
  // Last, when no phase is iterating the lists and the teardown above has left its holes.
  CompactRegistry();
}

// ---------------------------------------------------------------- component operations

void Component::Invoke(const std::string& method, float delay) {
  SceneManager& sm = SceneManager::Get();
  // Called from Update with no delay, the method runs later in the same frame; called from
  // LateUpdate, in the next one.
  sm.invokes_.push_back({this, method, Time::time + std::max(0.0f, delay), sm.nextSeq_++});
}

void Component::CancelInvoke(const std::string& method) {
  auto& list = SceneManager::Get().invokes_;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const SceneManager::PendingInvoke& p) {
                              return p.target.get() == this && p.method == method;
                            }),
             list.end());
}

void Component::CancelInvoke() {
  auto& list = SceneManager::Get().invokes_;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const SceneManager::PendingInvoke& p) { return p.target.get() == this; }),
             list.end());
}

bool Component::IsInvoking(const std::string& method) const {
  for (const auto& p : SceneManager::Get().invokes_)
    if (p.target.get() == this && p.method == method) return true;
  return false;
}

void Component::StartRoutine(Routine routine) {
  if (!routine || !owner_ || !owner_->activeInHierarchy()) return;
  // The first step runs inside this call, so a routine that ends at once is never stored.
  const float wait = routine();
  if (wait < 0) return;
  SceneManager::Get().routines_.push_back({this, std::move(routine), Time::time + wait});
}

void Component::StopAllRoutines() { SceneManager::Get().StopRoutines(this); }

}  // namespace engine
