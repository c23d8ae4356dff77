/*
 * Steers a runner through the scripted joystick and checks how it turns, runs, stops, sinks when
 * eliminated and drops blocks on a key press. Input is set between frames and takes effect when
 * the next frame runs the pipeline; the animator's run flag then drives root motion, which moves
 * the body. PlayerControlTest runs the whole pipeline on a wide stage, while CharacterViewTest
 * calls the body's methods directly on a runner without starting it. Components such as DieFlag
 * and Character_ClearControl are added to the player's entity as requests that a later frame
 * handles.
 */
#include "frame/DevShortcuts.h"
#include "RunnerTestSupport.h"
#include "engine/core/MathUtil.h"

namespace runnertest {
namespace {

// Each test begins one frame after the start, with the player's entity made and the body at the
// origin facing +z. The stage reaches 30 units to each side, which leaves room for a run of a
// second.
class PlayerControlTest : public RunnerLevel {
 protected:
  void SetUp() override {
    AddStage(0, {0, 0}, {60, 60});
    player = AddPlayer({0, 0, 0});
    Start();
    Frames(1);
  }
  // The direction belongs to the shared main joystick and holds over the following frames until it
  // is set again, so releasing the stick takes a call with zero.
  void Steer(glm::vec2 d) { engine::Joystick::Main().SetScriptedDirection(d); }
  glm::vec3 Facing() const { return player->transform()->forward(); }
  bool Running() const { return player->animator->GetBool("run"); }

  Client::CharacterView* player = nullptr;
};

TEST_F(PlayerControlTest, TheEntityIsMadeWithTheRunnersComponentsWhenThePipelineStarts) {
  const Entity p = PlayerEntity();
  ASSERT_NE(p, -1) << "the player's view knows its entity";
  EXPECT_EQ(CharacterOf(p).view.get(), player) << "the entity's Character points at the player's body";
  EXPECT_EQ(CharacterOf(p).blockMaterial.name, "PlayerBlock") << "its blocks take the player's colour";
  EXPECT_TRUE(world.Has<Client::Player>(p) && world.Has<Client::PlayerControl>(p) &&
              world.Has<Client::Character_GroundCheck>(p))
      << "the player is steered and its ground watched";
  ASSERT_EQ(Count<Client::Nickname>(), 1) << "its name label gets an entity of its own";
  // Taking the first entity of the filter is valid only because the count was asserted to be 1
  // just before.
  const Entity label = *world.Filter<Client::Nickname>().End().begin();
  EXPECT_EQ(world.Get<Client::Nickname>(label).transform.get(), player->nicknameTransform) << "the label";
}

// The hat is chosen when the pipeline starts, and SetUp has already started it once without hats.
// The test therefore makes the hats, tears the pipeline down and starts a second one.
TEST_F(PlayerControlTest, TheWornHatIsShownAtLevelStart) {
  GameObject* hat0 = GameObject::Create("Hat0", player->hatsParent);
  GameObject* hat1 = GameObject::Create("Hat1", player->hatsParent);
  hat0->SetActive(false);
  hat1->SetActive(false);
  skinService.currentHatId = 1;
  // The systems work on the world's entities, so they are destroyed before the world is.
  systems->Destroy();
  systems.reset();
  world.Destroy();
  Start();
  EXPECT_TRUE(hat1->activeSelf()) << "the hat of currentHatId is shown";
  EXPECT_FALSE(hat0->activeSelf()) << "the others stay hidden";
}

// The rule compares the squared length with 0.02, which puts the edge of the dead zone at a length
// of about 0.141, between the first two cases.
TEST_F(PlayerControlTest, DeflectionsInsideTheDeadZoneNeitherTurnNorRun) {
  struct Case {
    glm::vec2 direction;
    bool runs;
  } cases[] = {
      {{0.14f, 0}, false},  // length 0.14: 0.0196 is not above 0.02
      {{0.15f, 0}, true},   // length 0.15: 0.0225 is
      {{0, -0.15f}, true},
  };
  for (const Case& c : cases) {
    // glm takes w first, so this is the identity rotation. Each case starts facing +z; otherwise
    // the turn of the previous case would remain and spoil the check for no turn.
    player->transform()->SetRotation(glm::quat(1, 0, 0, 0));
    Steer(c.direction);
    Frames(1);
    EXPECT_EQ(Running(), c.runs) << "run for (" << c.direction.x << ", " << c.direction.y << ")";
    const glm::vec3 wanted = c.runs ? glm::normalize(glm::vec3(c.direction.x, 0, c.direction.y)) : glm::vec3(0, 0, 1);
    EXPECT_GT(glm::dot(Facing(), wanted), 0.9999f)
        << "facing for (" << c.direction.x << ", " << c.direction.y << "): the joystick's up is +z, right is +x";
  }
}

TEST_F(PlayerControlTest, RootMotionCarriesTheBodyAlongItsFacingAndReleaseKeepsTheFacing) {
  Steer({1, 0});
  Frames(50);  // one second
  EXPECT_NEAR(Feet(player).x, kRunSpeed, 0.35f) << "the run animation's speed times one second, toward +x";
  EXPECT_NEAR(Feet(player).z, 0, 1e-3f) << "straight along the facing";
  Steer({0, 0});
  // A few frames let the run end before the resting place is recorded, so that the next ten frames
  // measure standing only.
  Frames(5);
  const float stoppedAt = Feet(player).x;
  Frames(10);
  EXPECT_FALSE(Running()) << "released: the run stops";
  EXPECT_NEAR(Feet(player).x, stoppedAt, 1e-3f) << "and the body stands";
  EXPECT_GT(glm::dot(Facing(), glm::vec3(1, 0, 0)), 0.9999f) << "the body keeps facing its last direction";
}

TEST_F(PlayerControlTest, AnEliminatedPlayerSinksOnceAndIgnoresTheJoystick) {
  Steer({1, 0});
  Frames(10);
  world.Get<Client::DieFlag>(PlayerEntity());
  // Recorded before the frame that handles the elimination, so the whole sink is measured from
  // here: 25 frames are half of it and 50 frames all of it.
  const glm::vec3 at = Feet(player);
  Frames(1);
  EXPECT_FALSE(Running()) << "the frame after elimination the run is off";
  EXPECT_TRUE(world.Get<Client::Player>(PlayerEntity()).isHandledDie) << "the elimination is handled";
  EXPECT_TRUE(player->rb->isKinematic()) << "the body is no longer simulated";
  EXPECT_EQ(player->animatorMove->moveType, Client::CharacterAnimatorMove::MoveType::None) << "root motion stops";
  Frames(24);
  const float halfway = Feet(player).y;
  EXPECT_LT(halfway, at.y - 1) << "half way through the second it has sunk a good part";
  EXPECT_GT(halfway, at.y - 5) << "but not all the way";
  Frames(25);
  EXPECT_NEAR(Feet(player).y, at.y - 5, 1e-3f) << "after one second it is five units down";
  // A sink started a second time would take the body further down during this extra second.
  Frames(50);
  EXPECT_NEAR(Feet(player).y, at.y - 5, 1e-3f) << "the sink starts once";
  EXPECT_NEAR(Feet(player).x, at.x, 0.1f) << "the joystick no longer moves it";
  EXPECT_FALSE(Running()) << "nor runs it";
}

TEST_F(PlayerControlTest, AfterTheMatchEndsThePlayerNeitherTurnsNorRuns) {
  // The request and the deflection are both waiting when the next frame starts, so the player must
  // not turn even in the frame that handles the end of the match. One turn toward +x would bring
  // the dot product below down to 0.
  world.Get<Client::Character_ClearControl>(PlayerEntity());
  Steer({1, 0});
  Frames(10);
  EXPECT_FALSE(Running()) << "no run after the match";
  EXPECT_GT(glm::dot(Facing(), glm::vec3(0, 0, 1)), 0.9999f) << "no turn after the match";
}

TEST_F(PlayerControlTest, KeyOneDropsUpToThirtyTwoBlocks) {
  // Kept alive for the whole test, because the key is a developer shortcut.
  Client::ScopedDevShortcuts shortcuts;
  struct Case {
    int carried, left;
  } cases[] = {{40, 8}, {5, 0}};
  for (const Case& c : cases) {
    // Empties the stack left by the case before: the count and the block objects are separate
    // state and both must be cleared. The child list is copied first, since destroying a block
    // changes the original.
    CharacterOf(PlayerEntity()).boxCount = 0;
    const std::vector<engine::Transform*> stack = player->boxParent->children();
    for (engine::Transform* child : stack) GameObject::DestroyImmediate(child->gameObject());
    GiveBlocks(PlayerEntity(), c.carried);
    // Blocks dropped in the previous case may still be watched, so only the increase is counted.
    const int falls = Count<Client::BlockFall>();
    engine::Input::FeedKeyPress(engine::Key::Alpha1);
    Frames(1);
    EXPECT_EQ(CharacterOf(PlayerEntity()).boxCount, c.left) << "blocks left of " << c.carried;
    EXPECT_EQ(Count<Client::BlockFall>() - falls, c.carried - c.left) << "the dropped blocks are scattered";
    // With 40 carried, a key that repeated would drop the remaining 8 in this frame.
    Frames(1);
    EXPECT_EQ(CharacterOf(PlayerEntity()).boxCount, c.left) << "the key works in the frame it goes down only";
  }
}

class CharacterViewTest : public RunnerLevel {};

// One call means something different for each move type. Under Rigidbody, Move replaces the
// velocity, so 2 becomes 4 and not 6; under Transform it is a displacement, so x goes from 1 to 2.
TEST_F(CharacterViewTest, HeightChangesReachTheBodyByItsMoveUpType) {
  Client::CharacterView* view = AddRunner("R", {1, 2, 3});
  view->rb->SetVelocity(glm::vec3(0, 0, 2));
  view->SetPositionY(2.9f);
  EXPECT_NEAR(Feet(view).y, 2.9f, 1e-5f) << "Rigidbody: the body jumps to the height at once";
  EXPECT_EQ(view->rb->velocity(), glm::vec3(0, 0, 2)) << "Rigidbody: the velocity is left alone";

  view->moveUpType = Client::CharacterView::MoveUpType::Transform;
  view->SetPositionY(1.1f);
  EXPECT_NEAR(Feet(view).y, 1.1f, 1e-5f) << "Transform: the height change is added to the position";
  view->Move(glm::vec3(1, 0, 0));
  EXPECT_NEAR(Feet(view).x, 2, 1e-5f) << "Transform: Move adds the delta";

  view->moveUpType = Client::CharacterView::MoveUpType::CharacterCollider;
  view->SetPositionY(5);
  EXPECT_NEAR(Feet(view).y, 1.1f, 1e-5f) << "CharacterCollider: nothing moves";

  view->moveUpType = Client::CharacterView::MoveUpType::Rigidbody;
  view->Move(glm::vec3(0, 0, 4));
  EXPECT_EQ(view->rb->velocity(), glm::vec3(0, 0, 4)) << "Rigidbody: Move sets the velocity";
}

// The height is 2 for the body plus 0.3 per block: 10 blocks give 5 and 1 block gives 2.3. The
// centre at minus half the height keeps the top at the collider's origin, so for 10 blocks it
// reaches from 0 down to -5.
TEST_F(CharacterViewTest, TheStackColliderCoversTheBodyAndItsBlocks) {
  Client::CharacterView* view = AddRunner("R", {0, 0, 0});
  view->SetBlockColliderSize(3);  // nothing to size yet: no collider
  view->blocksCollider = GameObject::Create("Stack", view->transform())->AddComponent<engine::CapsuleCollider>();
  struct Case {
    int blocks;
    float height;
  } cases[] = {{0, 2}, {10, 5}, {1, 2.3f}};
  // Going from 10 blocks to 1 shows that the size is worked out anew from the count and can
  // shrink.
  for (const Case& c : cases) {
    view->SetBlockColliderSize(c.blocks);
    EXPECT_NEAR(view->blocksCollider->height(), c.height, 1e-5f) << c.blocks << " blocks";
    EXPECT_NEAR(view->blocksCollider->center().y, -c.height / 2, 1e-5f) << "centred below, " << c.blocks << " blocks";
  }
}

TEST_F(CharacterViewTest, SmallOperations) {
  Client::CharacterView* view = AddRunner("R", {0, 1, 0});
  // The difference between the points is (3, -12, 3). Without its vertical part it is (3, 0, 3),
  // the diagonal expected below.
  const glm::quat look = Client::CharacterView::GetLookRotation({0, 5, 0}, {3, -7, 3});
  EXPECT_GT(glm::dot(look * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1))), 0.9999f)
      << "the look rotation turns about the vertical axis only";
  view->SetPositionOfNavAgent({4, 9, -2});
  EXPECT_EQ(Feet(view), glm::vec3(4, 1, -2)) << "the agent's point across the floor, the body's own height";
  view->animator->SetBool("run", true);
  view->ResetAnimatorPrms();
  EXPECT_FALSE(view->animator->GetBool("run")) << "the run parameter is reset";
  // The delay is 0.5 s: after 20 frames 0.4 s have passed, after 30 frames 0.6 s.
  view->SetActive(0.5f, false);
  Frames(20);
  EXPECT_TRUE(view->gameObject()->activeSelf()) << "still there before the delay";
  Frames(10);
  EXPECT_FALSE(view->gameObject()->activeSelf()) << "hidden after the delay";
}

TEST_F(CharacterViewTest, RootMotionGoesWhereTheMoveTypeSays) {
  Client::CharacterView* view = AddRunner("R", {0, 0, 0});
  // No floor is laid here. A kinematic body is not pulled by gravity, so root motion alone moves
  // it.
  view->rb->SetKinematic(true);
  view->animatorMove->moveType = Client::CharacterAnimatorMove::MoveType::Transform;
  view->animatorMove->speedMultiplier = 2;
  view->animator->SetBool("run", true);
  Frames(51);
  EXPECT_NEAR(Feet(view).z, 2 * kRunSpeed, 0.2f) << "Transform: the root moves by the motion times the multiplier";
  // The run flag stays on, so the animation still produces motion and a body at rest shows that
  // the motion is dropped.
  view->animatorMove->moveType = Client::CharacterAnimatorMove::MoveType::None;
  const float z = Feet(view).z;
  Frames(10);
  EXPECT_NEAR(Feet(view).z, z, 1e-5f) << "None: the motion is discarded";
}

}  // namespace
}  // namespace runnertest
