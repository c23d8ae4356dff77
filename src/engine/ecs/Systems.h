#pragma once
#include "engine/ecs/TypeIndex.h"
#include "engine/ecs/World.h"

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::ecs {

class Systems;

// The objects injected into a pipeline, one per exact type.
class Injector {
 public:
  // The object injected as T, or nullptr when nothing of type T was injected.
  template <class T>
  T* Get() const {
    const auto it = objects_.find(std::type_index(typeid(T)));
    return it == objects_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // Stores `object` as T, replacing an earlier object of T; a null object removes it.
  template <class T>
  void Set(T* object) {
    const std::type_index key(typeid(T));
    if (object == nullptr) {
      objects_.erase(key);
    } else {
      objects_[key] = const_cast<std::remove_const_t<T>*>(object);
    }
  }
  void Clear() { objects_.clear(); }

 private:
  std::unordered_map<std::type_index, void*> objects_;
};

// The base of every system. A system also derives from IInitSystem and/or IRunSystem
// (and IDestroySystem when it has something to release).
class System {
 public:
  virtual ~System() = default;
  // Fetches injected objects by type (x = in.Get<X>()); called before Init.
  virtual void Inject(const Injector& in) {}
  World* world = nullptr;      // set by Systems::Add
  Systems* systems = nullptr;  // the pipeline the system belongs to
};

// Initialisation, once, when the pipeline initialises (in pipeline order).
struct IInitSystem {
  virtual ~IInitSystem() = default;
  virtual void Init() = 0;
};

// The run step, each time the pipeline runs (in pipeline order).
struct IRunSystem {
  virtual ~IRunSystem() = default;
  virtual void Run() = 0;
};

// Teardown, when the pipeline is destroyed (in pipeline order).
struct IDestroySystem {
  virtual ~IDestroySystem() = default;
  virtual void Destroy() = 0;
};

// One ordered pipeline over one world: systems and one-frame strip points, in the order
// they were added. Run runs every run system in that order and, at each strip point,
// removes that component type from every entity. Strip points registered with
// OneFrameAtEnd run after everything else, even after systems added later.
class Systems {
 public:
  explicit Systems(World& world) : world_(&world) {}
  // Frees the systems without calling their Destroy (call Destroy for that).
  ~Systems() = default;
  Systems(const Systems&) = delete;
  Systems& operator=(const Systems&) = delete;

  // Constructs a system from `args` and appends it; returns it.
  template <class T, class... A>
  T& Add(A&&... args) {
    static_assert(std::is_base_of_v<System, T>, "a system derives from engine::ecs::System");
    auto system = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *system;
    Add(std::move(system));
    return added;
  }
  // Appends a system (ignored with an error line when null). A system added after the
  // injections were resolved is injected at once, and one added after Init is initialised.
  Systems& Add(std::unique_ptr<System> system);
  // A strip point here: each run removes every T from every entity when it passes it.
  // A type is registered once; a second registration in this pipeline is ignored.
  template <class T>
  Systems& OneFrame() {
    AddStripPoint(internal::TypeIndexOf<T>(), false);
    return *this;
  }
  // A strip point after all systems, including those added later (for extensions that
  // register their one-frame types when injected).
  template <class T>
  void OneFrameAtEnd() {
    AddStripPoint(internal::TypeIndexOf<T>(), true);
  }
  // Offers `object` to every system as type T; a later injection of T replaces the earlier,
  // and a null object withdraws it.
  template <class T>
  Systems& Inject(T* object) {
    injector_.Set<T>(object);
    return *this;
  }
  // The objects injected so far.
  const Injector& GetInjector() const { return injector_; }
  // Calls Inject on every system (Init does it first when it has not been done).
  void ResolveInjections();
  // Init of every init system, in order; once.
  void Init();
  // Run of every run system in order, with the strips at their points. Initialises
  // first (with an error line) if Init was never called.
  void Run();
  // Destroy of every destroy system in order, then forgets systems, strip points and
  // injections; the pipeline can be filled again.
  void Destroy();
  World& GetWorld() { return *world_; }

  // One entry of the pipeline as it runs: a system, or a strip point (system null) of the
  // component type `stripType` (an index of internal::TypeIndexOf); strips registered with
  // OneFrameAtEnd come last, with atEnd set.
  struct Entry {
    const System* system = nullptr;
    int stripType = -1;
    bool atEnd = false;
  };
  // Every entry in run order (for tests that pin a pipeline's order).
  std::vector<Entry> Entries() const;

 private:
  // One entry of the pipeline: a system, or a strip point (system null).
  struct Step {
    System* system = nullptr;
    IRunSystem* run = nullptr;
    int stripType = -1;
  };

  void AddStripPoint(int typeIndex, bool atEnd);

  World* world_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<Step> steps_;
  std::vector<int> endStrips_;
  std::vector<int> oneFrameTypes_;  // every type registered for stripping in this pipeline
  Injector injector_;
  bool injected_ = false;
  bool initialised_ = false;
};

}  // namespace engine::ecs
