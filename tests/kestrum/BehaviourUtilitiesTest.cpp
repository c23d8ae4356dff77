/*
 * Runs two small components through the engine loop with chosen frame times: one hides its object
 * after a lifetime, the other turns its object. Time, scenes and the loop are shared by the whole
 * process, so the fixture resets them before and after each test. Activating and waiting
 * alternate, because the outcome depends on the total time run.
 */
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "kestrum/Disabler.h"
#include "kestrum/RotateAnimation.h"
#include "support/GameServicesSupport.h"

namespace {

class KestrumBehavioursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
  }
  void TearDown() override { testsupport::ResetProcessState(); }
  static void RunFor(float seconds, float dt = 0.1f) {
    // The small tolerance absorbs rounding in the repeated sum: 0.5 s at 0.1 s a step should be
    // five frames, and a sum just short of 0.5 must not add a sixth.
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine::Loop::RunFrame(dt);
  }
};

TEST_F(KestrumBehavioursTest, DisablerActivatedAgainRestartsItsFullLifetime) {
  auto* go = engine::GameObject::Create("popup");
  auto* d = go->AddComponent<Kestrum::Disabler>();
  d->lifeTime = 1;
  go->SetActive(false);
  go->SetActive(true);  // enabled at time 0: scheduled for 1.0
  RunFor(0.5f);
  d->Activate();  // at 0.5: rescheduled for 1.5
  RunFor(0.6f);
  EXPECT_TRUE(go->activeSelf()) << "still shown at 1.1 s: the second activation restarted the timer";
  RunFor(0.5f);
  EXPECT_FALSE(go->activeSelf()) << "hidden once 1.5 s have passed";
  d->Activate();
  EXPECT_TRUE(go->activeSelf()) << "Activate shows a hidden object";
  RunFor(1.05f);
  EXPECT_FALSE(go->activeSelf()) << "and it hides again after a full lifetime";
}

TEST_F(KestrumBehavioursTest, RotateAnimationTurnsBySmoothedFrameTime) {
  auto* go = engine::GameObject::Create("coin");
  auto* r = go->AddComponent<Kestrum::Animations::RotateAnimation>();
  r->speed = {0, 90, 0};
  engine::Loop::RunFrame(0.1f);  // the first frame seeds the average: 0.1
  engine::Loop::RunFrame(0.3f);  // raw 0.3, smoothed 0.1 + 0.2 * 0.2 = 0.14
  // Gives 90 * 0.24 = 21.6 degrees; the raw times would give 90 * 0.4 = 36, far outside the
  // tolerance.
  const float expected = 90.0f * (0.1f + 0.14f);
  EXPECT_NEAR(go->transform()->localEulerAngles().y, expected, 0.05f)
      << "the spin follows the smoothed step, not the raw 0.3 s";
}

}  // namespace
