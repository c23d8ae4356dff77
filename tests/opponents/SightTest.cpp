// What an opponent sees: the pick-up triggers entering and leaving its sight trigger, and the
// nearest runner among them.
#include "opponents/OpponentTestSupport.h"

namespace opponenttest {
namespace {

// Gives one spawned opponent a list of colliders in sight and checks which runner its CharacterEye
// picks as target. SetUp puts opponent 0 at the origin and stores its entity, which the tests use
// to reach the eye component. Colliders get into the eye either by hand, through enterColliders
// and exitColliders, or through the real sight trigger when a runner is teleported. A frame must
// run after either before the targets can be read.
class OpponentSightTest : public OpponentLevel {
 protected:
  void SetUp() override {
    stage = AddStage(0, {0, 0}, {60, 60});
    AddOpponentBody(glm::vec3(0));
    StartOpponents();
    SpawnCommands({0});
    Frames(1);
    self = OpponentEntity(0);
  }
  // A runner with an entity, far enough away that no trigger of the opponent reaches it.
  Client::CharacterView* AddFarRunner(const std::string& name, glm::vec3 feet) {
    // The sight trigger has radius 4.5 (kSightRadius), so runners placed 6 or more away enter the
    // list only when a test puts them there.
    Client::CharacterView* view = AddRunner(name, feet);
    SpawnOpponent(view);
    return view;
  }
  static engine::Collider* PickUpOf(const Client::CharacterView* view) {
    // The eye has a sphere collider too, but on a child object, so this finds the pick-up one.
    return view->pickUpTransform->gameObject()->GetComponent<engine::SphereCollider>();
  }
  Client::CharacterEye& Eye() { return world.Get<Client::CharacterEye>(self); }

  Client::StageView* stage = nullptr;
  Entity self = -1;
};

TEST_F(OpponentSightTest, TheNearestRunnerInSightIsTheTarget) {
  Client::CharacterView* a = AddFarRunner("A", {6, 0, 0});
  Client::CharacterView* b = AddFarRunner("B", {0, 0, 8});
  Client::CharacterView* c = AddFarRunner("C", {-6, 0, 0});  // as near as A
  Client::CharacterView* own = OpponentView(0);
  engine::GameObject* block = AddBlock(stage, {20, 0, 20});

  struct Step {
    const char* what;
    std::vector<engine::Collider*> enter;
    std::vector<engine::Collider*> exit;
    bool hasTarget;
    // Compared even when hasTarget is false, because the eye keeps its last target.
    Client::CharacterView* target;
    size_t inSight;
  };
  // The steps build on each other, so their order matters: the list left by one is the start of
  // the next, with sizes 1, 3, 2, 2, 2, 0. In the fifth step B's extra entry and its one exit
  // cancel out, leaving C and B.
  const Step steps[] = {
      {"B enters", {PickUpOf(b)}, {}, true, b, 1},
      {"A and C enter: A is nearer than B and ties with C, and came first", {PickUpOf(a), PickUpOf(c)}, {}, true, a, 3},
      {"A leaves: C is the nearest left", {}, {PickUpOf(a)}, true, c, 2},
      {"its own pick-up trigger, its own body and a block are no runners in sight",
       {PickUpOf(own), own->gameObject()->GetComponent<engine::CapsuleCollider>(), block->GetComponent<engine::BoxCollider>()},
       {},
       true,
       c,
       2},
      {"B enters twice and leaves once: it is still in sight", {PickUpOf(b)}, {PickUpOf(b)}, true, c, 2},
      {"C and B leave: nobody in sight, the last target is kept", {}, {PickUpOf(c), PickUpOf(b)}, false, c, 0},
  };
  for (const Step& step : steps) {
    Client::CharacterEye& eye = Eye();
    for (engine::Collider* collider : step.enter) eye.enterColliders.emplace_back(collider);
    for (engine::Collider* collider : step.exit) eye.exitColliders.emplace_back(collider);
    Frames(1);
    const Client::CharacterEye& seen = Eye();
    EXPECT_TRUE(seen.enterColliders.empty()) << step.what << ": the entered list is emptied";
    EXPECT_TRUE(seen.exitColliders.empty()) << step.what << ": the left list is emptied";
    EXPECT_EQ(seen.targets.size(), step.inSight) << step.what << ": runners in sight";
    EXPECT_EQ(seen.hasTarget, step.hasTarget) << step.what << ": has a target";
    EXPECT_EQ(seen.target.get(), step.target) << step.what << ": the target";
  }
}

// The sight trigger itself reports a runner that comes near and goes away again.
TEST_F(OpponentSightTest, ARunnerWalkingIntoSightAndOutIsSeenAndForgotten) {
  Client::CharacterView* runner = AddFarRunner("Runner", {20, 0, 0});
  Frames(3);
  EXPECT_FALSE(Eye().hasTarget) << "a runner 20 away is out of sight";
  // 3 is inside the 4.5 sight radius, so the trigger itself must report the runner; nothing is
  // added by hand here.
  runnertest::RunnerLevel::Teleport(runner, 3, 0);
  Frames(3);
  EXPECT_TRUE(Eye().hasTarget) << "a runner 3 away is in sight";
  EXPECT_EQ(Eye().target.get(), runner) << "and is the target";
  runnertest::RunnerLevel::Teleport(runner, 20, 0);
  Frames(3);
  EXPECT_FALSE(Eye().hasTarget) << "once it is gone again nobody is in sight";
  EXPECT_TRUE(Eye().targets.empty()) << "it left the list";
}

TEST_F(OpponentSightTest, ARunnerWhoseBodyIsDestroyedLeavesTheSight) {
  Client::CharacterView* runner = AddFarRunner("Runner", {6, 0, 0});
  // At distance 6 the runner never touched the sight trigger, so the entry is made by hand and no
  // trigger exit can remove it later.
  Eye().enterColliders.emplace_back(PickUpOf(runner));
  Frames(1);
  ASSERT_TRUE(Eye().hasTarget);
  GameObject::Destroy(runner->gameObject());
  Frames(2);
  EXPECT_TRUE(Eye().targets.empty()) << "a destroyed runner is no longer in sight";
  EXPECT_FALSE(Eye().hasTarget) << "and no longer a target";
}

}  // namespace
}  // namespace opponenttest
