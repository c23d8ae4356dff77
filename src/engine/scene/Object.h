#pragma once
#include <memory>

namespace engine {

// Base of everything that lives in a scene (game objects and their components).
// Each object owns a liveness token; Ref<T> watches it, so a destroyed object reads as
// null through every weak handle.
class Object {
 public:
  Object() : alive_(std::make_shared<char>(0)) {}
  // A copy is a new object with a token of its own.
  Object(const Object&) : alive_(std::make_shared<char>(0)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() = default;

  // False once the object was destroyed (its memory may still exist until the end of the frame).
  bool IsAlive() const { return alive_ != nullptr; }
  const std::shared_ptr<char>& AliveToken() const { return alive_; }

 protected:
  // Called by the scene runtime when the object is destroyed: every Ref now reads null.
  void Kill() { alive_.reset(); }
  friend class SceneManager;

 private:
  std::shared_ptr<char> alive_;
};

// A weak handle to a scene object or component: reads as null once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) { Reset(o.get()); }

  void Reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? std::weak_ptr<char>(static_cast<const Object*>(p)->AliveToken()) : std::weak_ptr<char>();
  }
  T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  Ref& operator=(T* p) {
    Reset(p);
    return *this;
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace engine
