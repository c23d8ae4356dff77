#pragma once
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

namespace enginetest {

// An empty scene and a fresh physics world for every test; one frame = one physics step.
struct PhysicsFixture : SceneFixture {
  static constexpr float kStep = 0.02f;
  PhysicsFixture() { engine::PhysicsWorld::Get().Reset(); }
  ~PhysicsFixture() {
    engine::SceneManager::Get().Reset();
    engine::PhysicsWorld::Get().Reset();
  }
  static void Steps(int n) { Frames(n, kStep); }

  // A static box whose top face is at `top`.
  static engine::GameObject* Floor(float top = 0, glm::vec3 size = {40, 1, 40}, int layer = 0,
                                   glm::vec3 at = {0, 0, 0}) {
    engine::GameObject* go = engine::GameObject::Create("floor");
    go->SetLayer(layer);
    go->transform()->SetPosition(at + glm::vec3(0, top - size.y / 2, 0));
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    return go;
  }

  // A 0.3 block with a body (dynamic unless told otherwise).
  static engine::GameObject* Block(glm::vec3 at, bool kinematic = false, int layer = 8) {
    engine::GameObject* go = engine::GameObject::Create("block");
    go->tag = "Box";
    go->SetLayer(layer);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(0.3f));
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->SetKinematic(kinematic);
    rb->SetUseGravity(!kinematic);
    return go;
  }
};

// Records the trigger callbacks its object receives, as "enter:<name>" / "exit:<name>".
class TriggerLog : public engine::Cloneable<TriggerLog> {
 public:
  std::vector<std::string>* out = nullptr;
  std::string prefix;
  void OnTriggerEnter(engine::Collider* other) override { Add("enter:", other); }
  void OnTriggerExit(engine::Collider* other) override { Add("exit:", other); }

 private:
  void Add(const char* kind, engine::Collider* other) {
    if (out) out->push_back(prefix + kind + (other ? other->gameObject()->name : std::string("null")));
  }
};

}  // namespace enginetest
