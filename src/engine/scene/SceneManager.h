#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

// A loaded scene: owns its objects (every object of the hierarchy, not only the roots).
class Scene {
 public:
  const std::string& name() const { return name_; }
  // The objects without a parent, in creation order.
  std::vector<GameObject*> RootObjects() const { return roots_; }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // The first root object with this name, or null.
  GameObject* FindRoot(std::string_view name) const;

 private:
  friend class SceneManager;
  void AddRoot(GameObject* o);
  void RemoveRoot(GameObject* o);

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  // The parentless ones of objects_ in the same order, kept as parents change, so finding a
  // root does not walk every object of the level.
  std::vector<GameObject*> roots_;
};

// The scene runtime: scene registry and loading, object lifecycle, the behaviours'
// callbacks, delayed invocations, timed routines and deferred destruction.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  static SceneManager& Get();

  // Registers the code that builds the scene called `name`.
  void Register(const std::string& name, Builder builder);
  bool IsRegistered(const std::string& name) const;
  // Replaces the current scene at the end of the frame. An unknown name is logged as an
  // error and the current scene keeps running; returns false then.
  bool LoadScene(const std::string& name);
  // Replaces the current scene now (start-up, tests).
  bool LoadSceneNow(const std::string& name);
  Scene* ActiveScene() { return active_.get(); }
  Scene* PersistentScene() { return persistent_.get(); }
  const std::string& PendingLoad() const { return pendingLoad_; }
  // Forgets the load asked for this frame: the current scene stays (a run that stops at the
  // end of this frame has no use for the next one).
  void CancelPendingLoad() { pendingLoad_.clear(); }

  // Frame phases, called by the frame loop.
  void StartPending();
  void FixedUpdate();
  void Update();
  void RunInvokesAndRoutines();
  void LateUpdate();
  void EndOfFrame();

  // Destroys every object of every scene and forgets the registry (tests).
  void Reset();
  // True while a whole scene is being destroyed (loading, reset): callbacks between its
  // dying objects are pointless then.
  bool IsDestroyingScene() const { return bulkDestroy_; }

  // Called after a scene was built and its behaviours were loaded.
  std::vector<std::function<void(Scene&)>> sceneLoaded;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  SceneManager();

  GameObject* NewObject(std::string name, Transform* parent);
  void OnAttached(Component* c);
  void Awaken(Component* c);
  void ActivationChanged(GameObject* root, bool nowActive);
  void EnabledChanged(Component* c, bool nowEnabled);
  void RequestDestroy(GameObject* o, float delay);
  void RequestDestroy(Component* c);
  void DestroyNow(GameObject* o);
  void DestroyComponentNow(Component* c);
  void DestroyScene(Scene& scene);
  void MoveToScene(GameObject* o, Scene* target);
  // Called by Transform::SetParent when the object became a root or stopped being one.
  void RootChanged(GameObject* o, bool nowRoot);
  void RemoveFromScene(GameObject* o);
  void Build(std::string name);
  void Rebucket(Component* c);
  void AwakenAll(const std::vector<GameObject*>& objects);
  GameObject* CloneTree(const GameObject* original, Transform* parent, CloneMap& map, std::vector<Component*>& copies);
  GameObject* InstantiateImpl(const GameObject* original, Transform* parent, bool keepLocal,
                              const glm::vec3* pos, const glm::quat* rot);
  template <class F>
  void ForEachRunning(int phase, F&& callback);
  void StopRoutines(Component* c);
  void CompactRegistry();
  void Unregister(Component* c);

  std::map<std::string, Builder> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pendingLoad_;
  bool bulkDestroy_ = false;  // a whole scene is going: its list is cleared at once
  int suspendAwake_ = 0;  // > 0 while a scene is built or a tree is copied
  long long nextSeq_ = 1;

  // Per frame phase (fixed update, update, late update): the components whose class has that
  // callback, by execution order, creation order inside. Components without a callback of
  // a phase are never visited in it.
  static constexpr int kPhaseCount = 3;
  std::map<int, std::vector<Component*>> running_[kPhaseCount];
  bool registryHasHoles_ = false;
  void Enlist(Component* c);
  std::vector<Ref<Component>> pendingStart_;

  struct PendingInvoke {
    Ref<Component> target;
    std::string method;
    float due;
    long long seq;
  };
  std::vector<PendingInvoke> invokes_;
  struct RunningRoutine {
    Ref<Component> owner;
    Routine routine;
    float resumeAt;
  };
  std::vector<RunningRoutine> routines_;
  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    float due;
  };
  std::vector<PendingDestroy> destroys_;
};

}  // namespace engine
