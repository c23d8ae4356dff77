/*
 * Runs particle effects through scene frames and checks their emission, motion, curves, children
 * and copies. MakeFx puts a new ParticleSystem on an object of its own; a test sets its fields,
 * starts it with Play() or adds particles at once with Emit(), steps time with Frames() and reads
 * the particles back. A frame is 1/60 s, so the frame counts stand for times and the expected
 * numbers follow from them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/MathUtil.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

using engine::GameObject;
using engine::ParticleSystem;

namespace {

class ParticleSystemTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  // The object is placed before the component is added, so the effect has its final position from
  // the start.
  static ParticleSystem* MakeFx(const glm::vec3& at = glm::vec3(0)) {
    GameObject* go = GameObject::Create("fx");
    go->transform()->SetPosition(at);
    return go->AddComponent<ParticleSystem>();
  }
};

TEST_F(ParticleSystemTest, OneShotEmitsForItsDurationThenStopsWhenItsParticlesDie) {
  ParticleSystem* fx = MakeFx();
  fx->duration = 1;
  fx->rateOverTime = 30;
  fx->startLifetime = 0.5f;
  EXPECT_FALSE(fx->isPlaying()) << "effects start stopped unless they play on awake";
  Frames(10);
  EXPECT_EQ(fx->particleCount(), 0) << "a stopped effect emits nothing";

  fx->Play();
  EXPECT_TRUE(fx->isPlaying());
  Frames(61);  // 60 steps of 1/60 add up to a hair under 1 s
  EXPECT_FALSE(fx->isEmitting()) << "after its duration a one-shot effect stops emitting";
  EXPECT_TRUE(fx->isPlaying()) << "but plays on while particles live";
  // Emission ended at about 1 s and a particle lives 0.5 s, so those born in the second half are
  // left. The tolerance of 1 takes up rounding at both ends of that span.
  EXPECT_NEAR(fx->particleCount(), 15, 1) << "the last half second of emission is alive (30/s × 0.5 s)";
  // 31 frames are just over the 0.5 s lifetime, enough for the last particle emitted to die as
  // well.
  Frames(31);
  EXPECT_EQ(fx->particleCount(), 0) << "every particle dies after its lifetime";
  EXPECT_FALSE(fx->isPlaying()) << "a finished one-shot effect is no longer playing";
  EXPECT_TRUE(fx->isStopped());
}

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimeInEveryCycle) {
  ParticleSystem* fx = MakeFx();
  fx->rateOverTime = 0;
  fx->looping = true;
  fx->duration = 0.5f;
  // Far longer than the test runs, so no particle dies and the count changes only through bursts
  // and clearing.
  fx->startLifetime = 10;
  fx->bursts = {{0, 20}, {0.25f, 5}};
  fx->Play();
  Frames(1);
  EXPECT_EQ(fx->particleCount(), 20) << "a burst at time 0 fires on the first step";
  // 16 steps make 0.267 s, just past the second burst.
  Frames(15);
  EXPECT_EQ(fx->particleCount(), 25) << "the burst at 0.25 s has fired";
  // 31 steps make 0.517 s, just into the second cycle: the burst at 0 adds 20 to the 25, while the
  // one due at 0.75 s is still to come.
  Frames(15);
  EXPECT_EQ(fx->particleCount(), 45) << "a looping effect fires its bursts again each cycle";
  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  // A whole second covers two further cycles, so an effect still emitting would have fired more
  // bursts by the end of it.
  Frames(60);
  EXPECT_EQ(fx->particleCount(), 45) << "stopping ends emission; live particles stay";
  fx->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(fx->particleCount(), 0) << "stop-and-clear removes them";
}

TEST_F(ParticleSystemTest, ParticlesStartAtTheEmitterAndFallUnderGravityInWorldSpace) {
  ParticleSystem* fx = MakeFx({3, 2, 1});
  fx->rateOverTime = 0;
  fx->startSpeed = 0;
  fx->startLifetime = 5;
  fx->gravityModifier = 1;
  // Emit() adds the particle at once and works without Play(), so the effect itself emits nothing
  // more during the test.
  fx->Emit(1);
  ASSERT_EQ(fx->particleCount(), 1);
  EXPECT_EQ(fx->particles()[0].position, glm::vec3(3, 2, 1)) << "a particle is born at the effect's position";
  fx->transform()->SetPosition({-50, 0, 0});
  Frames(60);
  const engine::Particle& p = fx->particles()[0];
  EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f) << "after 1 s of gravity a particle falls at 9.81";
  // The exact fall ends at 2 - 4.905 = -2.905. Adding up velocity in steps of 1/60 s can miss that
  // by about 9.81 / 120 = 0.08, which the tolerance covers.
  EXPECT_NEAR(p.position.y, 2 - 0.5f * 9.81f, 0.1f) << "and has fallen about g/2";
  EXPECT_NEAR(p.position.x, 3, 1e-4f) << "moving the effect leaves its particles where they are";
  EXPECT_EQ(fx->position(), glm::vec3(-50, 0, 0)) << "the effect's position is its object's";
}

TEST_F(ParticleSystemTest, ConeSpeedAndLifetimeCurvesShapeTheParticles) {
  ParticleSystem* fx = MakeFx();
  fx->transform()->SetRotation(engine::EulerToQuat({0, 0, -90}));  // up axis turned to +x
  fx->shapeAngle = 20;
  fx->startSpeed = {3, 4};
  fx->startSize = 0.5f;
  fx->startLifetime = 1;
  fx->sizeOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 0);
  fx->alphaOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 0.5f);
  fx->Emit(200);
  for (const engine::Particle& p : fx->particles()) {
    const float speed = glm::length(p.velocity);
    ASSERT_GE(speed, 3 - 1e-4f) << "speeds are drawn within the start range";
    ASSERT_LE(speed, 4 + 1e-4f);
    // The x part of the unit direction is the cosine of its angle to +x, so staying within 20
    // degrees means at least 0.94.
    ASSERT_GE(p.velocity.x / speed, std::cos(glm::radians(20.0f)) - 1e-4f) << "directions stay within the cone about +x";
  }
  // 30 frames are half of the 1 s lifetime: size 0.5 times 0.5 gives 0.25, and alpha is half way
  // from 1 to 0.5.
  Frames(30);
  const engine::Particle& p = fx->particles()[0];
  EXPECT_NEAR(p.size, 0.25f, 0.01f) << "half way through its life the size curve halves the size";
  EXPECT_NEAR(p.color.a, 0.75f, 0.01f) << "and the alpha curve takes a quarter of the alpha";
  EXPECT_EQ(fx->maxParticles, 1000);
  // The limit is now below the 200 living particles. They must stay, and the 10 new ones must be
  // refused, so the count is neither 150 nor 210.
  fx->maxParticles = 150;
  fx->Emit(10);
  EXPECT_EQ(fx->particleCount(), 200) << "no particle is added beyond maxParticles";
}

TEST_F(ParticleSystemTest, PlayReachesChildrenAndSeedsRepeat) {
  ParticleSystem* parent = MakeFx();
  GameObject* child = GameObject::Create("sparks", parent->transform());
  ParticleSystem* sparks = child->AddComponent<ParticleSystem>();
  parent->Play();
  EXPECT_TRUE(sparks->isPlaying()) << "playing an effect plays the effects below it";
  parent->Stop();
  EXPECT_FALSE(sparks->isPlaying()) << "and stopping stops them";
  parent->Play(false);
  EXPECT_FALSE(sparks->isPlaying()) << "without children only the effect itself plays";

  ParticleSystem* a = MakeFx();
  ParticleSystem* b = MakeFx();
  // The seeds are set before anything is emitted, so both effects draw the same random numbers
  // from the first particle on.
  a->randomSeed = b->randomSeed = 77;
  a->shapeAngle = b->shapeAngle = 90;
  a->Emit(5);
  b->Emit(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity) << "same seed, same particles";
  // The source holds five live particles here, so an empty copy shows that settings are copied but
  // particles are not.
  GameObject* copy = GameObject::Instantiate(a->gameObject());
  ParticleSystem* c = copy->GetComponent<ParticleSystem>();
  EXPECT_EQ(c->particleCount(), 0) << "a copy starts without particles";
  EXPECT_FALSE(c->isPlaying());
  c->Play();
  Frames(30);
  EXPECT_GT(c->particleCount(), 0) << "a copy simulates on its own";
}

TEST_F(ParticleSystemTest, PlayOnAwakeAndDeactivation) {
  GameObject* go = GameObject::Create("fx");
  // The object is off while the component is added and set up, so playOnAwake is already true when
  // activation is handled.
  go->SetActive(false);
  auto* fx = go->AddComponent<ParticleSystem>();
  fx->playOnAwake = true;
  fx->looping = true;
  go->SetActive(true);
  EXPECT_TRUE(fx->isPlaying()) << "an effect that plays on awake starts when its object is activated";
  // Kept as a reference to the live list: the last check searches it again after deactivation
  // without fetching it anew.
  const auto& drawn = ParticleSystem::enabledSystems();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), fx), drawn.end()) << "an active effect is listed for drawing";
  Frames(30);
  const int count = fx->particleCount();
  EXPECT_GT(count, 0);
  go->SetActive(false);
  Frames(30);
  EXPECT_EQ(fx->particleCount(), count) << "an inactive effect does not simulate";
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), fx), drawn.end()) << "nor is it listed for drawing";
}

}  // namespace
