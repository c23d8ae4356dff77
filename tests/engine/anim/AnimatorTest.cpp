/*
 * Checks the Animator's state changes, its triggers and where its root motion goes. Tests set
 * parameters, then step the scene with Frames, because a transition happens in an update and not
 * in the setter. Motion is handed to a callback or to an enabled receiver component; with neither,
 * it moves the object if applyRootMotion is on. Frames advance at 60 per second, which is where
 * the expected distances come from.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

using engine::Animator;
using engine::GameObject;

namespace {

class AnimatorTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  // The object starts at the origin, turned so that forward motion shows up on x, and the tests
  // can compare a single coordinate with speed times time.
  static Animator* MakeRunner(float runSpeed) {
    GameObject* go = GameObject::Create("runner");
    go->transform()->SetRotation(engine::EulerToQuat({0, 90, 0}));  // facing +x
    Animator* a = go->AddComponent<Animator>();
    a->SetRootMotionSpeed("run", runSpeed);
    return a;
  }
};

// Takes the root motion the way the runners' mover does.
class MotionSink : public engine::Cloneable<MotionSink>, public engine::RootMotionReceiver {
 public:
  // Adds up the per-frame motion, which is valid to read during this call, and leaves the object
  // where it is.
  void OnAnimatorMove(Animator& animator) override {
    total += animator.deltaPosition();
    ++calls;
  }
  glm::vec3 total{0};
  int calls = 0;
};

TEST_F(AnimatorTest, RunBoolSwitchesBetweenIdleAndRun) {
  Animator* a = MakeRunner(4);
  EXPECT_TRUE(a->IsInState("idle")) << "the runner starts idle";
  a->SetBool("run", true);
  Frames(1);
  EXPECT_TRUE(a->IsInState("run")) << "run = true leads to the run state";
  EXPECT_TRUE(a->GetBool("run")) << "a bool keeps its value";
  Frames(5);
  EXPECT_TRUE(a->IsInState("run"));
  a->SetBool("run", false);
  Frames(1);
  EXPECT_TRUE(a->IsInState("idle")) << "run = false leads back to idle";
}

TEST_F(AnimatorTest, DanceTriggerIsConsumedOnceByItsTransition) {
  Animator* a = MakeRunner(4);
  a->SetBool("run", true);
  Frames(3);
  a->SetTrigger("dance");
  EXPECT_TRUE(a->IsTriggerSet("dance")) << "a trigger stays set until a transition takes it";
  // A single update is enough both to enter dance and to clear the trigger.
  Frames(1);
  EXPECT_TRUE(a->IsInState("dance")) << "the trigger leads from any state to dance";
  EXPECT_FALSE(a->IsTriggerSet("dance")) << "the transition consumed the trigger";
  // Set again while already in dance: no transition fires, so the trigger stays pending until
  // ResetTrigger clears it.
  a->SetTrigger("dance");
  Frames(3);
  EXPECT_TRUE(a->IsTriggerSet("dance")) << "already dancing, nothing consumes the trigger";
  a->ResetTrigger("dance");
  EXPECT_FALSE(a->IsTriggerSet("dance"));
  // Would lead from run back to idle, but has no effect in dance.
  a->SetBool("run", false);
  Frames(2);
  EXPECT_TRUE(a->IsInState("dance")) << "dance never ends";
}

TEST_F(AnimatorTest, RootMotionGoesToTheCallbackAndTheObjectStays) {
  Animator* a = MakeRunner(4);
  glm::vec3 total(0);
  int calls = 0;
  a->onAnimatorMove = [&](const glm::vec3& d, const glm::quat& r) {
    total += d;
    ++calls;
    EXPECT_EQ(d, a->deltaPosition()) << "deltaPosition reads the motion being handed out";
    EXPECT_EQ(r, glm::quat(1, 0, 0, 0)) << "the runner's clips do not turn";
  };
  const glm::vec3 start = a->transform()->position();
  Frames(10);
  // Idle frames count too: the callback runs even when the motion is zero.
  EXPECT_EQ(calls, 10) << "the callback runs every animation update";
  EXPECT_EQ(total, glm::vec3(0)) << "idle has no root motion";
  a->SetBool("run", true);
  Frames(60);
  // 60 frames of 4 / 60 each. The tolerance is far below one frame's 0.067, so the frame that
  // switches to run must already deliver run motion.
  EXPECT_NEAR(total.x, 4.0f, 1e-3f) << "one second of run at speed 4 moves 4 along the facing (+x)";
  EXPECT_NEAR(total.z, 0.0f, 1e-4f);
  EXPECT_EQ(a->transform()->position(), start) << "the animator itself moves nothing";
}

TEST_F(AnimatorTest, RootMotionGoesToReceiversOrMovesTheObject) {
  Animator* a = MakeRunner(3);
  a->speed = 2;
  MotionSink* sink = a->gameObject()->AddComponent<MotionSink>();
  a->SetBool("run", true);
  Frames(30);
  // 30 frames are 0.5 s, and 0.5 · 3 · 2 = 3.
  EXPECT_NEAR(sink->total.x, 3.0f, 1e-3f) << "half a second at speed 3, played twice as fast";
  EXPECT_EQ(a->transform()->position(), glm::vec3(0)) << "a receiver takes the motion instead of the object";

  // A disabled receiver no longer takes the motion, so the next 30 frames move the object itself
  // from 0 to 3.
  sink->SetEnabled(false);
  Frames(30);
  EXPECT_NEAR(a->transform()->position().x, 3.0f, 1e-3f) << "without a receiver, applyRootMotion moves the object";
  a->applyRootMotion = false;
  Frames(30);
  EXPECT_NEAR(a->transform()->position().x, 3.0f, 1e-3f) << "with applyRootMotion off nothing moves";
  // deltaPosition holds one frame's motion: 3 · 2 / 60 = 0.1.
  EXPECT_NEAR(a->deltaPosition().x, 3.0f * 2 / 60, 1e-4f) << "but the motion is still computed";
}

TEST_F(AnimatorTest, PoseTimeAdvancesPerStateAndCopiesKeepTheirOwn) {
  Animator* a = MakeRunner(4);
  a->SetBool("run", true);
  // This frame enters the run state; the 42 after it make up the cycle. One frame is about 0.024
  // of a cycle, so the tolerance of 0.03 allows for being one frame off.
  Frames(1);
  Frames(42);  // 0.7 s: one cycle of the run clip
  EXPECT_NEAR(a->normalizedTime(), 1.0f, 0.03f) << "a 0.7 s clip completes a cycle in 0.7 s";
  GameObject* copy = GameObject::Instantiate(a->gameObject());
  Animator* b = copy->GetComponent<Animator>();
  EXPECT_TRUE(b->IsInState("run")) << "a copy starts in the original's state";
  EXPECT_TRUE(b->GetBool("run")) << "with its parameters";
  EXPECT_FLOAT_EQ(b->GetRootMotionSpeed("run"), 4) << "and its speeds";
  // Changes only the original, so a state shared with the copy would show up as the copy leaving
  // run.
  a->Play("idle");
  Frames(1);
  EXPECT_TRUE(b->IsInState("run")) << "the copy animates on its own";
}

TEST_F(AnimatorTest, UnknownParametersAreReportedOnce) {
  // Has to exist before the calls below so that it captures their messages.
  engine::LogCapture log;
  Animator* a = MakeRunner(4);
  a->SetBool("jump", true);
  a->SetBool("jump", true);
  EXPECT_FALSE(a->GetBool("jump")) << "an unknown parameter reads false";
  // The name exists but as the other kind. It must not start the run state either, which the idle
  // check at the end confirms.
  a->SetTrigger("run");  // "run" is a bool, not a trigger
  EXPECT_EQ(log.Count("Animator| no bool parameter \"jump\" on runner"), 1) << "reported once, not on every call";
  EXPECT_EQ(log.Count("Animator| no trigger parameter \"run\" on runner"), 1) << "a parameter of the wrong kind is reported";
  Frames(1);
  EXPECT_TRUE(a->IsInState("idle")) << "nothing changes";
}

}  // namespace
