// Cost of one physics step and of the ground probe in scenes shaped like a level: runners
// with a pick-up and a sight trigger running among resting blocks, and loose blocks tumbling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::Rigidbody;

constexpr float kStep = 0.02f;
enum Layer { kGround = 0, kRunner = 9, kBlock = 8, kLoose = 10, kPickUp = 11, kEye = 12 };

// Runs in a circle by setting its velocity every physics step, as root motion does.
class CircleRunner : public engine::Cloneable<CircleRunner> {
 public:
  glm::vec3 centre{0};
  float radius = 3, speed = 5, phase = 0;
  void FixedUpdate() override {
    phase += speed / radius * kStep;
    gameObject()->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(-std::sin(phase), 0, std::cos(phase)) * speed);
  }
};

// Knocks its block off again whenever it has settled, so that it keeps tumbling.
class Tumbler : public engine::Cloneable<Tumbler> {
 public:
  void FixedUpdate() override {
    auto* rb = gameObject()->GetComponent<Rigidbody>();
    const glm::vec3 v = rb->velocity();
    if (glm::dot(v, v) > 0.05f) return;
    const float a = engine::Random::Range(0.0f, 6.2831853f);
    rb->AddForceAtPosition(6.0f * glm::vec3(std::cos(a), 0.2f, std::sin(a)), rb->position() + glm::vec3(0, 0.1f, 0),
                           engine::ForceMode::Impulse);
  }
};

// Hears the trigger events of its object, as the runners' pick-up and sight views do.
class TriggerCount : public engine::Cloneable<TriggerCount> {
 public:
  int events = 0;
  void OnTriggerEnter(engine::Collider*) override { ++events; }
  void OnTriggerExit(engine::Collider*) override { ++events; }
};

// As in a level: sight sees pick-up triggers only (and is a sensor layer, out of the
// broadphase); resting blocks are kinematic triggers that only pick-ups see (a sensor layer as
// well, so their boxes stay out of the broadphase); runners stand on the ground and meet each
// other.
void MakeLayers() {
  for (int l = 0; l < 32; ++l) {
    Physics::IgnoreLayerCollision(kEye, l, l != kPickUp);
    Physics::IgnoreLayerCollision(kBlock, l, l != kPickUp);
    Physics::IgnoreLayerCollision(kRunner, l, l != kGround && l != kRunner);
  }
  Physics::SetSensorLayer(kEye);
  Physics::SetSensorLayer(kBlock);
}

GameObject* Runner(glm::vec3 feet) {
  GameObject* go = GameObject::Create("runner");
  go->SetLayer(kRunner);
  go->transform()->SetPosition(feet);
  auto* capsule = go->AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.4f);
  capsule->SetHeight(1.8f);
  capsule->SetCenter({0, 1.05f, 0});
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetConstraints(engine::kFreezeRotation);
  GameObject* pickUp = GameObject::Create("pickUp", go->transform());
  pickUp->SetLayer(kPickUp);
  auto* sphere = pickUp->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(0.5f);
  sphere->SetTrigger(true);
  pickUp->AddComponent<TriggerCount>();
  GameObject* eye = GameObject::Create("eye", go->transform());
  eye->SetLayer(kEye);
  auto* sight = eye->AddComponent<engine::SphereCollider>();
  sight->SetRadius(4);
  sight->SetTrigger(true);
  eye->AddComponent<TriggerCount>();
  auto* run = go->AddComponent<CircleRunner>();
  run->centre = feet;
  run->phase = feet.x;
  return go;
}

GameObject* Block(glm::vec3 at, int layer, bool kinematic) {
  GameObject* go = GameObject::Create("block");
  go->SetLayer(layer);
  go->transform()->SetPosition(at);
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetSize(glm::vec3(0.3f));
  box->SetTrigger(kinematic);  // a resting block is a trigger, a loose one a solid
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetKinematic(kinematic);
  rb->SetUseGravity(!kinematic);
  return go;
}

// Blocks 0.6 apart on one floor, runners spread over it, loose blocks kept tumbling.
void BuildLevel(int runners, int blocks, int loose) {
  engine::SceneManager::Get().Reset();
  engine::PhysicsWorld::Get().Reset();
  engine::Time::Reset();
  engine::Loop::ResetClock();
  engine::Random::Seed(7);
  MakeLayers();
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(blocks))));
  const float extent = side * 0.6f;
  GameObject* floor = GameObject::Create("floor");
  floor->transform()->SetPosition({extent / 2, -0.5f, extent / 2});
  floor->AddComponent<engine::BoxCollider>()->SetSize({extent + 10, 1, extent + 10});
  for (int i = 0; i < blocks; ++i) Block({(i % side) * 0.6f, 0.15f, (i / side) * 0.6f}, kBlock, true);
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(runners))));
  for (int i = 0; i < runners; ++i)
    Runner({(0.5f + i % perRow) * extent / perRow, 0, (0.5f + i / perRow) * extent / perRow});
  for (int i = 0; i < loose; ++i)
    Block({(i % 10) * 1.0f + 1, 1.5f, (i / 10) * 1.0f + 1}, kLoose, false)->AddComponent<Tumbler>();
  // Three seconds: the resting blocks fall asleep, the loose ones are tumbling.
  for (int i = 0; i < 150; ++i) engine::Loop::RunFrame(kStep);
}

void Report(benchmark::State& state) {
  const auto s = engine::PhysicsWorld::Get().stats();
  state.counters["pairs"] = s.pairs;
  state.counters["manifolds"] = s.manifolds;
  state.counters["triggerContacts"] = s.triggerContacts;
  state.counters["awakeDynamic"] = s.dynamicBodies - s.sleepingBodies;
  state.counters["awakeKinematic"] = s.kinematicBodies - s.sleepingKinematicBodies;
}

// One physics step: the runners' velocity updates (done here, as their behaviours would),
// the step, the write-back of moved bodies and the trigger pass.
void BM_PhysicsStep(benchmark::State& state) {
  BuildLevel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  std::vector<CircleRunner*> runners;
  std::vector<Tumbler*> tumblers;
  for (const auto& o : engine::SceneManager::Get().ActiveScene()->objects()) {
    if (auto* r = o->GetComponent<CircleRunner>()) runners.push_back(r);
    if (auto* t = o->GetComponent<Tumbler>()) tumblers.push_back(t);
  }
  for (auto _ : state) {
    for (CircleRunner* r : runners) r->FixedUpdate();
    for (Tumbler* t : tumblers) t->FixedUpdate();
    engine::PhysicsWorld::Get().Step();
  }
  Report(state);
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"runners", "blocks", "loose"})
    ->Args({6, 400, 50})
    ->Args({6, 400, 0})
    ->Args({25, 5000, 50})
    ->Args({100, 20000, 50})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

// A whole frame of the loop with one physics step, for comparison: it adds the scene
// runtime's per-frame callbacks of every component.
void BM_FrameWithOneStep(benchmark::State& state) {
  BuildLevel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 50);
  for (auto _ : state) engine::Loop::RunFrame(kStep);
  Report(state);
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_FrameWithOneStep)
    ->ArgNames({"runners", "blocks"})
    ->Args({6, 400})
    ->Args({100, 20000})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

// The ground probe of one runner: from 0.8 above the feet, radius 0.39, 100 down.
void BM_GroundProbe(benchmark::State& state) {
  BuildLevel(6, static_cast<int>(state.range(0)), 50);
  const glm::vec3 feet{3.1f, 0, 2.9f};
  engine::RaycastHit hit;
  for (auto _ : state) {
    const bool found = Physics::SphereCast(feet + glm::vec3(0, 0.8f, 0), 0.39f, {0, -1, 0}, &hit, 100, 1u << kGround,
                                           engine::QueryTriggerInteraction::Ignore);
    benchmark::DoNotOptimize(found);
  }
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_GroundProbe)->ArgNames({"blocks"})->Arg(400)->Arg(20000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

void BM_Raycast(benchmark::State& state) {
  BuildLevel(6, 400, 50);
  engine::RaycastHit hit;
  for (auto _ : state) {
    const bool found = Physics::Raycast({4.1f, 3, 4.1f}, {0, -1, 0}, &hit, 100, 1u << kGround);
    benchmark::DoNotOptimize(found);
  }
  engine::SceneManager::Get().Reset();
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

}  // namespace
