#pragma once
#include <memory>

#include "engine/scene/Object.h"

namespace Kestrum {

// Process-wide service locator: one slot per service type, holding one of two kinds of
// registration.
// - Set(std::unique_ptr<T>): a plain service (the save root, the session). The slot owns it
//   and frees it when it is replaced or reset.
// - SetSceneOwned(T*): a behaviour on a scene object (the ad service, the SDK objects). The
//   scene owns it; the slot only watches it, and reads empty once the object is destroyed,
//   so a destroyed behaviour is never handed out.
template <class T>
class Service {
 public:
  // The registered instance; when the slot is empty and createIfNotExists is set, a new
  // default-constructed instance is stored (owned) first. Null when the slot stays empty.
  static T* Get(bool createIfNotExists = false) {
    if (!IsRegistered() && createIfNotExists) Set(std::unique_ptr<T>(new T()));
    Slot& slot = TheSlot();
    return slot.owned ? slot.owned.get() : slot.sceneOwned.get();
  }
  // Registers a service the locator owns, replacing (and freeing) an earlier one.
  static void Set(std::unique_ptr<T> instance) {
    Slot& slot = TheSlot();
    slot.sceneOwned = engine::Ref<T>();
    slot.owned = std::move(instance);
  }
  // Registers a behaviour its scene owns, replacing an earlier registration.
  static void SetSceneOwned(T* behaviour) {
    Slot& slot = TheSlot();
    slot.owned.reset();
    slot.sceneOwned = behaviour;
  }
  // True when the slot holds an instance (a destroyed scene-owned one no longer counts).
  static bool IsRegistered() {
    const Slot& slot = TheSlot();
    return slot.owned != nullptr || slot.sceneOwned.get() != nullptr;
  }
  // Empties the slot (tests and process shutdown).
  static void Reset() { Set(nullptr); }

 private:
  struct Slot {
    std::unique_ptr<T> owned;
    engine::Ref<T> sceneOwned;
  };
  static Slot& TheSlot() {
    static Slot slot;
    return slot;
  }
};

}  // namespace Kestrum
