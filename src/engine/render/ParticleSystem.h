#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Component.h"

namespace engine {

// One live particle, in world space. size and color are the current values (the start
// values shaped by the over-lifetime curves); the renderer draws these.
struct Particle {
  glm::vec3 position{0};
  glm::vec3 velocity{0};
  float size = 1;
  glm::vec4 color{1};
  float age = 0;       // seconds since birth
  float lifetime = 1;  // seconds it lives
  float startSize = 1;
  glm::vec4 startColor{1};
};

// A value drawn uniformly between min and max for each new particle.
struct ParticleRange {
  ParticleRange(float v = 0) : min(v), max(v) {}  // NOLINT: a single value is a constant range
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
  float min, max;
};

// `count` particles at once, `time` seconds into each cycle.
struct ParticleBurst {
  float time = 0;
  int count = 10;
};

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

// The simulation of a particle effect (no drawing): a cycle of `duration` seconds during
// which particles are emitted from the object's position, in a cone around the object's up
// axis, and then live their lifetime under gravity. Particles live in world space: moving
// the object moves where new particles appear, not the old ones. Systems advance once per
// frame after the late callbacks (LoopPhase::AfterLateUpdate), by the frame's game time.
class ParticleSystem : public Cloneable<ParticleSystem> {
 public:
  // Main settings.
  float duration = 1.0f;          // seconds per emission cycle
  bool looping = false;           // start a new cycle when one ends
  bool playOnAwake = false;       // play whenever the component is enabled
  ParticleRange startLifetime{1.0f};
  ParticleRange startSpeed{2.0f};
  ParticleRange startSize{0.2f};
  glm::vec4 startColor{1, 1, 1, 1};
  float gravityModifier = 0;      // × 9.81 downward
  int maxParticles = 1000;
  // Emission.
  float rateOverTime = 10;        // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  // Shape: directions within `shapeAngle` degrees of the object's up axis (0 straight up,
  // 90 a hemisphere, 180 all around), from a disc of `shapeRadius` across that axis.
  float shapeAngle = 25;
  float shapeRadius = 0;
  // Over lifetime (time 0..1 of a particle's life); a curve without keys means 1.
  AnimationCurve sizeOverLifetime;
  AnimationCurve alphaOverLifetime;
  std::uint32_t randomSeed = 0;   // same seed, same particles; 0: a seed of its own per system

  // Starts emitting (a stopped system starts a new cycle; a playing one carries on). With
  // children, the systems of the active objects below play too.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  // Removes every live particle.
  void Clear(bool withChildren = true);
  // Emits `count` particles at once (also while stopped).
  void Emit(int count);

  // Played and not yet stopped; a non-looping system stops by itself once its cycle is over
  // and its last particle has died.
  bool isPlaying() const { return rt_.playing; }
  bool isEmitting() const { return rt_.playing && (looping || rt_.cycleTime < duration); }
  bool isStopped() const { return !rt_.playing && rt_.particles.empty(); }
  int particleCount() const { return static_cast<int>(rt_.particles.size()); }
  const std::vector<Particle>& particles() const { return rt_.particles; }
  // Seconds into the current cycle.
  float time() const { return rt_.cycleTime; }
  // Where new particles come from: the object's world position.
  glm::vec3 position() const;

  // The enabled systems on active objects (what the renderer draws), in enabling order.
  static const std::vector<ParticleSystem*>& enabledSystems();

  // Advances the simulation by `dt` seconds (the frame loop calls it for enabled systems).
  void Simulate(float dt);
  static void SimulateAll(float dt);

  void OnEnable() override;
  void OnDisable() override;
  ~ParticleSystem() override;

 private:
  struct Rng {
    std::uint32_t state = 1;
    float Next();  // uniform in [0, 1)
    float Range(const ParticleRange& r) { return r.min + (r.max - r.min) * Next(); }
  };
  template <class F>
  void ForSystems(bool withChildren, F&& f);
  void EnsureSeeded();
  void Spawn();
  void Age(float dt);
  void EmitOver(float from, float to);

  // Playback state: a copy of the component starts stopped, empty and with its own seed.
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    bool playing = false;
    float cycleTime = 0;
    float emitDebt = 0;  // fractional particles owed by rateOverTime
    std::vector<Particle> particles;
    Rng rng;
    bool seeded = false;
    std::uint32_t appliedSeed = 0;
    bool registered = false;
  };
  Runtime rt_;
};

}  // namespace engine
