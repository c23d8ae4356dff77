#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;
constexpr int kParticleOrder = 50;  // after tweens (0), before virtual cameras (100)

long long systemsVersion = 0;
std::uint32_t nextSeed = 0x9e3779b9u;

std::vector<ParticleSystem*>& Enabled() {
  // Never destroyed: systems may unregister while statics are torn down at exit.
  static auto* systems = new std::vector<ParticleSystem*>();
  static const int hook =
      Loop::AddHook(LoopPhase::AfterLateUpdate, [] { ParticleSystem::SimulateAll(Time::deltaTime); }, kParticleOrder);
  (void)hook;
  return *systems;
}

float Multiplier(const AnimationCurve& curve, float t) { return curve.length() == 0 ? 1.0f : curve.Evaluate(t); }

}  // namespace

float ParticleSystem::Rng::Next() {
  // xorshift32: each system has its own stream, so effects never disturb the game's draws.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(state >> 8) / 16777216.0f;
}

ParticleSystem::~ParticleSystem() {
  if (rt_.registered) OnDisable();
}

// The stream starts at randomSeed when one is set (and again whenever it is changed), else
// at a seed of its own.
void ParticleSystem::EnsureSeeded() {
  if (rt_.seeded && randomSeed == rt_.appliedSeed) return;
  if (randomSeed != 0) {
    rt_.rng.state = randomSeed;
  } else if (!rt_.seeded) {
    nextSeed = nextSeed * 1664525u + 1013904223u;
    rt_.rng.state = nextSeed ? nextSeed : 1;
  }
  rt_.appliedSeed = randomSeed;
  rt_.seeded = true;
}

void ParticleSystem::OnEnable() {
  if (!rt_.registered) {
    rt_.registered = true;
    Enabled().push_back(this);
    ++systemsVersion;
  }
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  if (!rt_.registered) return;
  rt_.registered = false;
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  ++systemsVersion;
}

template <class F>
void ParticleSystem::ForSystems(bool withChildren, F&& f) {
  if (!withChildren || !gameObject()) {
    f(*this);
    return;
  }
  for (ParticleSystem* s : gameObject()->GetComponentsInChildren<ParticleSystem>()) f(*s);
  if (!gameObject()->activeInHierarchy()) f(*this);  // inactive: only this one (it stays frozen)
}

void ParticleSystem::Play(bool withChildren) {
  ForSystems(withChildren, [](ParticleSystem& s) {
    if (s.rt_.playing && s.isEmitting()) return;
    s.rt_.playing = true;
    s.rt_.cycleTime = 0;
    s.rt_.emitDebt = 0;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForSystems(withChildren, [behavior](ParticleSystem& s) {
    s.rt_.playing = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) s.rt_.particles.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSystems(withChildren, [](ParticleSystem& s) { s.rt_.particles.clear(); });
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

glm::vec3 ParticleSystem::position() const { return transform() ? transform()->position() : glm::vec3(0); }

void ParticleSystem::Spawn() {
  if (static_cast<int>(rt_.particles.size()) >= maxParticles) return;
  EnsureSeeded();
  Transform* t = transform();
  // A direction within the cone about local +y: cos θ uniform gives an even spread.
  const float cosMax = std::cos(glm::radians(std::clamp(shapeAngle, 0.0f, 180.0f)));
  const float cosTheta = 1 - (1 - cosMax) * rt_.rng.Next();
  const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  const float phi = glm::two_pi<float>() * rt_.rng.Next();
  const glm::vec3 localDir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
  const float r = shapeRadius * std::sqrt(rt_.rng.Next());
  const float a = glm::two_pi<float>() * rt_.rng.Next();
  const glm::vec3 localOffset(r * std::cos(a), 0, r * std::sin(a));
  const glm::quat rot = t ? t->rotation() : glm::quat(1, 0, 0, 0);

  Particle p;
  p.position = position() + rot * localOffset;
  p.velocity = rot * localDir * rt_.rng.Range(startSpeed);
  p.lifetime = std::max(1e-4f, rt_.rng.Range(startLifetime));
  p.startSize = rt_.rng.Range(startSize);
  p.startColor = startColor;
  p.size = p.startSize * Multiplier(sizeOverLifetime, 0);
  p.color = p.startColor;
  p.color.a *= Multiplier(alphaOverLifetime, 0);
  rt_.particles.push_back(p);
}

void ParticleSystem::Age(float dt) {
  const glm::vec3 gravity(0, -kGravity * gravityModifier, 0);
  for (Particle& p : rt_.particles) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    const float life = std::min(1.0f, p.age / p.lifetime);
    p.size = p.startSize * Multiplier(sizeOverLifetime, life);
    p.color = p.startColor;
    p.color.a *= Multiplier(alphaOverLifetime, life);
  }
  rt_.particles.erase(std::remove_if(rt_.particles.begin(), rt_.particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   rt_.particles.end());
}

// Emission for the cycle interval [from, to): the rate's share and the bursts due in it (a
// burst at 0 fires on the first step of each cycle).
void ParticleSystem::EmitOver(float from, float to) {
  rt_.emitDebt += std::max(0.0f, rateOverTime) * (to - from);
  const int n = static_cast<int>(rt_.emitDebt);
  rt_.emitDebt -= static_cast<float>(n);
  Emit(n);
  for (const ParticleBurst& b : bursts)
    if (b.time >= from && b.time < to) Emit(b.count);
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0)) return;
  Age(dt);
  if (!rt_.playing) return;
  float left = dt;
  // Walk the frame through the cycle, starting a new cycle each time one ends (looping).
  for (int guard = 0; left > 0 && guard < 64; ++guard) {
    if (!looping && rt_.cycleTime >= duration) break;
    const float step = duration > 0 ? std::min(left, duration - rt_.cycleTime) : left;
    EmitOver(rt_.cycleTime, rt_.cycleTime + step);
    rt_.cycleTime += step;
    left -= step;
    if (looping && rt_.cycleTime >= duration) rt_.cycleTime = 0;
    if (duration <= 0) break;
  }
  if (!looping && rt_.cycleTime >= duration && rt_.particles.empty()) rt_.playing = false;
}

const std::vector<ParticleSystem*>& ParticleSystem::enabledSystems() { return Enabled(); }

void ParticleSystem::SimulateAll(float dt) {
  // Nothing draws a headless run: its effects stand still (each system's random stream is
  // its own, so the game's draws are the same either way).
  if (!Screen::drawn) return;
  const std::vector<ParticleSystem*> systems = Enabled();
  const long long version = systemsVersion;
  for (ParticleSystem* s : systems) {
    const auto& now = Enabled();
    if (version == systemsVersion || std::find(now.begin(), now.end(), s) != now.end()) s->Simulate(dt);
  }
}

}  // namespace engine
