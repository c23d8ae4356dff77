#pragma once
#include <memory>

namespace Kestrum {

// Process-wide service locator: one slot per service type.
// The slot owns what it holds; Set replaces (and frees) an earlier instance.
template <class T>
class Service {
 public:
  // The registered instance; when the slot is empty and createIfNotExists is set, a new
  // default-constructed instance is stored first. Null when the slot stays empty.
  static T* Get(bool createIfNotExists = false) {
    if (!Slot() && createIfNotExists) Set(new T());
    return Slot().get();
  }
  static void Set(T* instance) { Slot() = std::unique_ptr<T, Deleter>(instance, Deleter{true}); }
  // Registers an instance owned elsewhere (a scene object's behaviour): the slot forgets it
  // instead of freeing it.
  static void SetUnowned(T* instance) { Slot() = std::unique_ptr<T, Deleter>(instance, Deleter{false}); }
  static bool IsRegistered() { return Slot() != nullptr; }
  // Empties the slot (tests and process shutdown).
  static void Reset() { Slot().reset(); }

 private:
  struct Deleter {
    bool owns = true;
    void operator()(T* p) const {
      if (owns) delete p;
    }
  };
  static std::unique_ptr<T, Deleter>& Slot() {
    static std::unique_ptr<T, Deleter> slot;
    return slot;
  }
};

}  // namespace Kestrum
