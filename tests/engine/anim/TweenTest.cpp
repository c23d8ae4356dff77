/*
 * Checks easing functions and the life of a tween: running, completing, being killed, and losing
 * its object. Tweens live in a process-wide list that scene frames advance at 60 per second, so
 * the tests create one, step Frames and compare positions with the eased fraction of the time
 * passed. Checks in mid-flight allow some tolerance, while end positions must match exactly.
 */
#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

using engine::Ease;
using engine::GameObject;
using engine::Tween;

namespace {

// The list of tweens outlives a test, so it is emptied on both sides; a leftover would upset the
// activeCount checks. The destructor body runs before the SceneFixture base is destroyed.
class TweenTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  TweenTest() { Tween::Clear(); }
  ~TweenTest() override { Tween::Clear(); }
};

TEST(TweenEaseTest, EasesRunFromZeroToOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::OutBack}) {
    EXPECT_NEAR(engine::ApplyEase(e, 0), 0, 1e-6f) << "ease " << static_cast<int>(e) << " starts at 0";
    EXPECT_NEAR(engine::ApplyEase(e, 1), 1, 1e-6f) << "ease " << static_cast<int>(e) << " ends at 1";
  }
  EXPECT_NEAR(engine::ApplyEase(Ease::OutQuad, 0.5f), 0.75f, 1e-6f) << "ease-out quad: 1 − (1 − t)²";
  // The first half is 2t², so 2 · 0.0625 = 0.125.
  EXPECT_NEAR(engine::ApplyEase(Ease::InOutQuad, 0.25f), 0.125f, 1e-6f);
  EXPECT_GT(engine::ApplyEase(Ease::OutBack, 0.8f), 1.0f) << "out-back overshoots before settling";
}

TEST_F(TweenTest, MoveEndsExactlyAtTheTargetWithTheDefaultEase) {
  GameObject* go = GameObject::Create("body");
  go->transform()->SetPosition({1.1f, 2.3f, -0.7f});
  // The target is 5 below the start, with coordinates that do not add up neatly in floating point.
  // The exact comparison later needs the tween to land on the target itself.
  const glm::vec3 target = go->transform()->position() - glm::vec3(0, 5, 0);
  int completed = 0;
  engine::TweenHandle h = Tween::Move(go->transform(), target, 1.0f);
  h.OnComplete([&] { ++completed; });
  Frames(30);  // half a second at 60 fps
  // Fraction of the 5-unit drop covered so far; at t = 0.5 the default ease gives 1 − 0.5² = 0.75.
  const float k = (2.3f - go->transform()->position().y) / 5;
  EXPECT_NEAR(k, 0.75f, 0.02f) << "half way in time, ease-out quad has covered three quarters";
  EXPECT_TRUE(h.IsActive());
  // Brings the total to 59 frames, just short of one second. The two frames after that leave room
  // for rounding in the summed frame times.
  Frames(29);
  EXPECT_EQ(completed, 0) << "not done before its duration";
  Frames(2);
  EXPECT_EQ(go->transform()->position(), target) << "the tween ends exactly at its target";
  EXPECT_EQ(completed, 1) << "the on-complete callback runs once";
  EXPECT_FALSE(h.IsActive());
  Frames(10);
  EXPECT_EQ(completed, 1) << "and never again";
  EXPECT_EQ(Tween::activeCount(), 0);
}

TEST_F(TweenTest, KilledTweensStopWhereTheyAreOrJumpToTheEnd) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  bool aDone = false, bDone = false;
  engine::TweenHandle ha = Tween::Move(a->transform(), {10, 0, 0}, 1, Ease::Linear);
  ha.OnComplete([&] { aDone = true; });
  // The handle is not kept, yet the tween goes on running; it is reached below through its
  // transform.
  Tween::Move(b->transform(), {0, 0, 10}, 1, Ease::Linear).OnComplete([&] { bDone = true; });
  Frames(30);
  // Without the complete argument the object stays at the point reached, about half of 10, and the
  // callback is dropped.
  ha.Kill();
  const glm::vec3 held = a->transform()->position();
  EXPECT_EQ(Tween::Kill(b->transform(), true), 1) << "one tween belonged to b";
  EXPECT_EQ(b->transform()->position(), glm::vec3(0, 0, 10)) << "kill with complete jumps to the end";
  EXPECT_TRUE(bDone) << "and runs the callback";
  Frames(30);
  EXPECT_EQ(a->transform()->position(), held) << "a killed tween moves nothing more";
  EXPECT_FALSE(aDone) << "a killed tween does not complete";
  EXPECT_NEAR(held.x, 5, 0.2f);
}

TEST_F(TweenTest, DestroyedObjectStopsItsTweenSilently) {
  GameObject* go = GameObject::Create("sinking");
  bool done = false;
  engine::TweenHandle h = Tween::Move(go->transform(), {0, -10, 0}, 1.4f);
  h.OnComplete([&] { done = true; });
  Frames(10);
  // Destroyed after 10 of the tween's 84 frames. The 120 frames that follow run well past its
  // normal end, so a late callback would be noticed.
  GameObject::Destroy(go);
  Frames(120);
  EXPECT_FALSE(h.IsActive()) << "the tween ends with its object";
  EXPECT_FALSE(done) << "without calling back";
  EXPECT_EQ(Tween::activeCount(), 0);
}

TEST_F(TweenTest, DelayLocalMovesAndValuesFollowTheSameClock) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetPosition({100, 0, 0});
  GameObject* child = GameObject::Create("child", parent->transform());
  // The delay comes on top of the duration: the child waits 30 frames, moves for 30 and ends at
  // one second, together with the value tween.
  Tween::MoveLocal(child->transform(), {0, 3, 0}, 0.5f, Ease::Linear).SetDelay(0.5f);
  float value = -1;
  Tween::Value(2, 4, 1, [&](float v) { value = v; }, Ease::Linear, parent);
  Frames(30);
  EXPECT_NEAR(child->transform()->localPosition().y, 0, 1e-3f) << "a delayed tween waits";
  EXPECT_NEAR(value, 3, 0.05f) << "a value tween runs on the same clock";
  Frames(15);
  // 45 frames are 0.75 s, so 0.25 s of the 0.5 s move has passed: half of 3 is 1.5.
  EXPECT_NEAR(child->transform()->localPosition().y, 1.5f, 0.1f) << "after its delay the tween moves in local space";
  Frames(20);
  // The parent stands at x = 100, so local (0, 3, 0) is world (100, 3, 0).
  EXPECT_EQ(child->transform()->position(), glm::vec3(100, 3, 0)) << "a local move ends at the local target";
  EXPECT_EQ(value, 4) << "a value tween ends exactly at its end value";
  // A zero-length tween lands at the next update.
  Tween::Move(child->transform(), {1, 2, 3}, 0);
  Frames(1);
  // Move takes a world position, so the parent's offset of 100 is not added to the target.
  EXPECT_EQ(child->transform()->position(), glm::vec3(1, 2, 3)) << "a zero-length tween ends at once";
}

}  // namespace
