/*
 * Walks navigation agents over a small tower of floors and judges them by position, remaining
 * distance and spacing. UseMesh makes a navmesh active, MakeAgent puts an object with an agent on
 * it, SetDestination asks for a route, and Frames runs the game so that the route is planned and
 * walked. The mesh and the crowd are reached through one shared Navigation object, so the tests
 * also cover agents joining and leaving it. Limits are given in frames, with 60 frames to a second
 * of game time.
 */
#include <gtest/gtest.h>

#include "NavTestSupport.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSurface.h"

using engine::GameObject;
using engine::NavAgent;
using engine::Navigation;
using navtest::Tower;

namespace {

class NavAgentTest : public ::testing::Test, public navtest::NavFixture {
 protected:
  // The position is set before the component is added, since the agent is placed on the mesh where
  // its object stands when it is enabled. The other order would try to place it at the object's
  // starting position.
  static NavAgent* MakeAgent(const glm::vec3& at, const char* name = "agent") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    return go->AddComponent<NavAgent>();
  }
  // Runs frames until `done` holds (at most `maxFrames`); returns the frames used.
  template <class F>
  static int RunUntil(F&& done, int maxFrames) {
    // The condition is tested before each frame, so one that already holds costs no frames. It
    // isn't tested again after the last frame, so a return of maxFrames means it was not seen to
    // hold in time.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return i;
      Frames(1);
    }
    return maxFrames;
  }
};

TEST_F(NavAgentTest, ReachesTheThirdFloorOverTheStairsAndNeverOverALedge) {
  Tower tower;
  UseMesh(tower.Source());
  NavAgent* agent = MakeAgent(tower.Point(0, 0, -4));
  ASSERT_TRUE(agent->isOnNavMesh()) << "an agent enabled over the mesh should be placed on it";
  const glm::vec3 goal = tower.Point(2, 0, 0);
  ASSERT_TRUE(agent->SetDestination(goal)) << "an agent on the mesh should accept a reachable destination";
  EXPECT_TRUE(agent->pathPending()) << "the path is planned by the next navigation update";

  glm::vec3 last = agent->transform()->position();
  // The -1 marks the first remaining distance as not yet read, which works because a real distance
  // is never negative.
  float maxStep = 0, firstRemaining = -1;
  // Gives up after 1800 frames, or 30 seconds, so an agent that gets stuck fails the checks below
  // instead of hanging the test.
  for (int frame = 0; frame < 60 * 30 && glm::distance(agent->transform()->position(), goal) > 0.2f; ++frame) {
    Frames(1);
    // Read after the first frame because the route is only planned by then. Reading it earlier
    // would not measure the walk.
    if (firstRemaining < 0) firstRemaining = agent->remainingDistance();
    const glm::vec3 p = agent->transform()->position();
    maxStep = std::max(maxStep, std::fabs(p.y - last.y));
    // Leaving a floor upward happens only on a stair.
    for (int k = 0; k < 2; ++k) {
      // The margin of 0.2 at both ends leaves out agents standing on either floor. With floors 1.5
      // apart, the middle 1.1 of the climb is checked.
      const bool risingOffFloorK = p.y > tower.Top(k) + 0.2f && p.y < tower.Top(k + 1) - 0.2f;
      if (risingOffFloorK) {
        ASSERT_NEAR(p.x, Tower::StairX(k), 1.3f) << "frame " << frame << ": between floors " << k << " and " << k + 1
                                                  << " the agent should be on the stair, at " << p.x << "," << p.y << "," << p.z;
      }
    }
    last = p;
  }
  EXPECT_NEAR(glm::distance(agent->transform()->position(), goal), 0.0f, 0.2f) << "the agent should arrive on floor 2";
  EXPECT_GT(firstRemaining, 33.0f) << "the first remaining distance should measure the detour over both stairs";
  EXPECT_LT(maxStep, 0.45f) << "heights should change by at most one stair rise at a time, never by a ledge's 1.5";
  EXPECT_LT(agent->remainingDistance(), 0.2f) << "remaining distance should shrink to about 0 on arrival";
  EXPECT_TRUE(agent->hasPath()) << "the path stays until it is reset";
}

TEST_F(NavAgentTest, WithOnlyLedgesTheAgentStopsAtTheFootOfTheFirstLedge) {
  // Same three floors 1.5 apart, but without the stairs, so nothing links one floor to the next.
  Tower tower{3, 1.5f, false};
  UseMesh(tower.Source());
  NavAgent* agent = MakeAgent(tower.Point(0, 0, -4));
  ASSERT_TRUE(agent->SetDestination(tower.Point(2, 0, 0)))
      << "an unreachable destination is still accepted: the agent heads for the nearest reachable point";
  float highest = -1;
  // Lets the route be planned first, so the remaining distance read below belongs to it.
  Frames(1);
  RunUntil([&] {
    // Tracked inside the condition because RunUntil calls it before every frame, so even a brief
    // hop onto a higher floor would be recorded.
    highest = std::max(highest, agent->transform()->position().y);
    // Without a planned route the remaining distance can read 0, so a small value counts as
    // arrival only when no planning is pending.
    return agent->remainingDistance() < 0.05f && !agent->pathPending();
  }, 60 * 10);
  const glm::vec3 p = agent->transform()->position();
  EXPECT_LT(highest, 0.2f) << "the agent should never get onto a higher floor";
  // The ledge stands at z = 7 and the agent's centre keeps one radius of 0.3 away from it, which
  // gives 6.7.
  EXPECT_NEAR(p.z, 7.0f - 0.3f, 0.2f) << "the agent should end at the foot of the ledge, one radius from it";
  EXPECT_LT(agent->remainingDistance(), 0.05f) << "the partial path is walked to its end";
}

TEST_F(NavAgentTest, DestinationIsRefusedWhenDisabledOrOffTheMesh) {
  Tower tower;
  // Created before any mesh exists, on purpose: the same agent is later picked up when the mesh
  // arrives, without being made again.
  NavAgent* early = MakeAgent(tower.Point(0, 0, 0), "early");
  EXPECT_FALSE(early->isOnNavMesh()) << "without a navmesh the agent is off the mesh";
  EXPECT_FALSE(early->SetDestination(tower.Point(0, 2, 2))) << "an agent off the mesh refuses destinations";
  EXPECT_FALSE(early->Warp(tower.Point(0, 1, 1))) << "there is nothing to warp onto";
  Frames(2);  // no crash and no movement without a mesh
  EXPECT_EQ(early->transform()->position(), tower.Point(0, 0, 0)) << "an agent off the mesh stays put";

  UseMesh(tower.Source());
  EXPECT_TRUE(early->isOnNavMesh()) << "an agent enabled before the mesh existed is placed when it arrives";

  // Placed so far out that no floor is within reach, which tests refusal by position while a mesh
  // is active.
  NavAgent* far = MakeAgent({100, 0, 100}, "far");
  EXPECT_FALSE(far->isOnNavMesh()) << "an agent far from every floor is off the mesh";
  EXPECT_FALSE(far->SetDestination(tower.Point(0, 0, 0))) << "an agent off the mesh refuses destinations";

  early->SetEnabled(false);
  EXPECT_FALSE(early->isOnNavMesh()) << "disabling takes the agent off the mesh";
  EXPECT_FALSE(early->SetDestination(tower.Point(0, 2, 2))) << "a disabled agent refuses destinations";
  early->SetEnabled(true);
  EXPECT_TRUE(early->SetDestination(tower.Point(0, 2, 2))) << "re-enabled, the agent accepts destinations again";
  // Here the agent is fine and the target is at fault, which is a separate reason for refusal from
  // those above.
  EXPECT_FALSE(early->SetDestination({300, 0, 300})) << "a destination with no navmesh near it is refused";

  // Deactivating the object has to work like disabling the component: the agent leaves the crowd
  // although its own enabled setting wasn't changed.
  early->gameObject()->SetActive(false);
  EXPECT_FALSE(early->isOnNavMesh()) << "deactivating the object takes the agent off the mesh";
  // The far agent is counted although it has no place on the mesh, so the count is about enabled
  // agents, not placed ones.
  EXPECT_EQ(Navigation::Get().agentCount(), 1) << "only the far agent is still enabled";
}

TEST_F(NavAgentTest, WarpMovesAtOnceAndClearsThePath) {
  Tower tower;
  UseMesh(tower.Source());
  NavAgent* agent = MakeAgent(tower.Point(0, 0, -4));
  ASSERT_TRUE(agent->SetDestination(tower.Point(2, 0, 0)));
  // Gives the agent time to get its route and start walking, so the warp has both a path and a
  // motion to cancel.
  Frames(10);
  ASSERT_TRUE(agent->hasPath());

  const glm::vec3 target = tower.Point(1, 2, 1);
  // The extra height of 0.9 shows that Warp snaps to the surface: both positions checked below
  // must lie within 0.15 of the point on the floor, not of the raised one.
  ASSERT_TRUE(agent->Warp(target + glm::vec3(0, 0.9f, 0))) << "a point on floor 1 (a little above it) is warpable";
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath()) << "warping clears the path";
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 0) << "no path, no remaining distance";
  EXPECT_NEAR(glm::distance(agent->nextPosition(), target), 0, 0.15f) << "the agent is on floor 1 at once";
  EXPECT_NEAR(glm::distance(agent->transform()->position(), target), 0, 0.15f) << "and so is its object";
  // Leftover speed or an old target would carry the agent away during these frames.
  Frames(20);
  EXPECT_NEAR(glm::distance(agent->transform()->position(), target), 0, 0.15f) << "without a path it stays there";

  // The return value is the only sign of failure; position and mesh state must stay as they were.
  EXPECT_FALSE(agent->Warp({0, 0, -40})) << "warping far off the mesh fails";
  EXPECT_TRUE(agent->isOnNavMesh()) << "a failed warp leaves the agent where it was";
  EXPECT_NEAR(glm::distance(agent->nextPosition(), target), 0, 0.15f);
}

TEST_F(NavAgentTest, WithPositionUpdatesOffTheAgentMovesOnlyItsOwnPosition) {
  Tower tower;
  UseMesh(tower.Source());
  NavAgent* agent = MakeAgent(tower.Point(0, 0, -4));
  agent->updatePosition = false;
  agent->speed = 2;
  const glm::vec3 bodyAt = agent->transform()->position();
  // The target differs from the start only in x, so the distance covered can be read from that
  // axis alone. It is 5 units off and at most 4 can be walked in the time given, so the agent is
  // still on its way at the end.
  ASSERT_TRUE(agent->SetDestination(tower.Point(0, 5, -4)));
  Frames(120);
  EXPECT_EQ(agent->transform()->position(), bodyAt) << "the object is left where the game put it";
  const float moved = agent->nextPosition().x - bodyAt.x;
  // Two seconds at speed 2 is 4 units at most. The lower bound of 3 leaves room for speeding up,
  // while the upper bound allows just a little rounding.
  EXPECT_GT(moved, 2.0f * 2 * 0.75f) << "in 2 s at speed 2 (with acceleration) the agent covers most of 4 units";
  EXPECT_LE(moved, 2.0f * 2 + 0.01f) << "never faster than its speed";
  EXPECT_NEAR(glm::length(agent->velocity()), 2.0f, 0.05f) << "cruising at its speed";
}

TEST_F(NavAgentTest, ObjectFollowsAndTurnsTowardItsTravel) {
  Tower tower;
  UseMesh(tower.Source());
  NavAgent* agent = MakeAgent(tower.Point(0, 0, -4));
  // The start and the target share the same z, so the agent travels along +x, the direction
  // compared with forward below.
  ASSERT_TRUE(agent->SetDestination(tower.Point(0, 5, -4)));
  Frames(60);
  EXPECT_NEAR(glm::distance(agent->transform()->position(), agent->nextPosition()), 0, 1e-4f)
      << "with position updates on the object stands where the agent is";
  // A dot product above 0.99 means the object faces within about 8 degrees of +x.
  EXPECT_GT(glm::dot(agent->transform()->forward(), glm::vec3(1, 0, 0)), 0.99f)
      << "the object should face +x, its direction of travel";
  // Game code that moves the object moves the agent along.
  agent->ResetPath();
  // Time to come to rest, so that the position after the jump comes from SetPosition and not from
  // leftover motion.
  Frames(60);
  agent->transform()->SetPosition(tower.Point(0, -3, 2));
  // One frame is enough for the agent to notice that its object was moved by someone else and take
  // over the new place.
  Frames(1);
  EXPECT_NEAR(glm::distance(agent->nextPosition(), tower.Point(0, -3, 2)), 0, 0.1f)
      << "moving the object moves the agent with it";
}

TEST_F(NavAgentTest, StoppedAgentHaltsAndKeepsItsPath) {
  Tower tower;
  UseMesh(tower.Source());
  NavAgent* agent = MakeAgent(tower.Point(0, -5, -4));
  ASSERT_TRUE(agent->SetDestination(tower.Point(0, 5, -4)));
  Frames(30);
  agent->isStopped = true;
  // Lets the agent brake fully before its position is noted. Sampling at once would count the
  // slowing down as movement.
  Frames(60);
  const glm::vec3 held = agent->transform()->position();
  Frames(30);
  EXPECT_NEAR(glm::distance(agent->transform()->position(), held), 0, 1e-3f) << "a stopped agent stays put";
  EXPECT_TRUE(agent->hasPath()) << "stopping keeps the path";
  EXPECT_GT(agent->remainingDistance(), 3.0f) << "the path still leads to the destination";
  agent->isStopped = false;
  // The result is ignored because the position check that follows also fails if the time ran out.
  RunUntil([&] { return agent->remainingDistance() < 0.05f && !agent->pathPending(); }, 600);
  EXPECT_NEAR(agent->transform()->position().x, 5, 0.1f) << "released, the agent goes on to its destination";
}

TEST_F(NavAgentTest, StoppingDistanceEndsTheWalkShortOfTheDestination) {
  Tower tower;
  UseMesh(tower.Source());
  NavAgent* agent = MakeAgent(tower.Point(0, -5, -4));
  // The route is 10 units long, so about 8.5 are walked. The rest stays as remaining distance,
  // unlike on a normal arrival, where it goes to about 0.
  agent->stoppingDistance = 1.5f;
  ASSERT_TRUE(agent->SetDestination(tower.Point(0, 5, -4)));
  Frames(240);
  EXPECT_NEAR(agent->remainingDistance(), 1.5f, 0.35f) << "the agent halts about stoppingDistance before the end";
  EXPECT_LT(glm::length(agent->velocity()), 0.05f) << "and stands still there";
}

TEST_F(NavAgentTest, TwoAgentsPassingHeadOnDoNotOverlap) {
  Tower tower;
  UseMesh(tower.Source());
  // Both agents start on the same line and each heads for the other's starting point, so their
  // straight routes meet in the middle and one has to give way.
  NavAgent* a = MakeAgent(tower.Point(0, -5, 0), "a");
  NavAgent* b = MakeAgent(tower.Point(0, 5, 0), "b");
  ASSERT_TRUE(a->SetDestination(tower.Point(0, 5, 0)));
  ASSERT_TRUE(b->SetDestination(tower.Point(0, -5, 0)));
  // Starts far above any real distance, so the first frame replaces it.
  float closest = 1e9f;
  for (int i = 0; i < 60 * 6; ++i) {
    Frames(1);
    const glm::vec3 d = a->transform()->position() - b->transform()->position();
    // Measured in the ground plane only, as a difference in height would hide an overlap seen from
    // above.
    closest = std::min(closest, glm::length(glm::vec2(d.x, d.z)));
  }
  // The sum of the two radii is where the agents touch. A tenth of it is allowed as overlap,
  // because the crowd steers them apart rather than blocking them rigidly.
  EXPECT_GT(closest, 0.9f * (a->radius + b->radius)) << "the crowd should keep the two agents apart";
  EXPECT_NEAR(a->transform()->position().x, 5, 0.3f) << "agent a should still arrive";
  EXPECT_NEAR(b->transform()->position().x, -5, 0.3f) << "agent b should still arrive";
}

TEST_F(NavAgentTest, AgentsSentToOnePointCrowdAroundIt) {
  Tower tower;
  UseMesh(tower.Source());
  std::vector<NavAgent*> agents;
  // Lays out two rows of six: i % 6 gives x from -6 to 4, and the integer division i / 6 gives z
  // of -6 or -4. For example, i = 7 lands at (-4, -4).
  for (int i = 0; i < 12; ++i) agents.push_back(MakeAgent(tower.Point(0, -6 + (i % 6) * 2.0f, -6 + (i / 6) * 2.0f)));
  for (NavAgent* a : agents) ASSERT_TRUE(a->SetDestination(tower.Point(0, 0, 3)));
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    Frames(1);
    // The inner loop starts at i + 1, so each pair is looked at once per frame and no agent is
    // measured against itself: 66 pairs for 12 agents.
    for (size_t i = 0; i < agents.size(); ++i)
      for (size_t j = i + 1; j < agents.size(); ++j) {
        const glm::vec3 d = agents[i]->transform()->position() - agents[j]->transform()->position();
        closest = std::min(closest, glm::length(glm::vec2(d.x, d.z)));
      }
  }
  // The 0.6 is twice the radius of 0.3. The limit is looser than for two agents passing, since
  // many are pushing toward the same spot.
  EXPECT_GT(closest, 0.8f * 0.6f) << "agents pressing toward one point should not get inside each other";
  // Twelve bodies can't all stand on one point, so being within 2 units counts as having gathered.
  for (NavAgent* a : agents) EXPECT_LT(glm::distance(a->transform()->position(), tower.Point(0, 0, 3)), 2.0f)
      << "every agent should gather near the common destination";
}

TEST_F(NavAgentTest, CrowdGrowsPastItsFirstCapacityKeepingPaths) {
  Tower tower;
  UseMesh(tower.Source());
  std::vector<NavAgent*> agents;
  // Six rows of ten, 1.3 apart, with x from -6.5 to 5.2 and z from -6 to 0.5. That leaves more
  // than two radii between neighbours from the start.
  for (int i = 0; i < 60; ++i) agents.push_back(MakeAgent(tower.Point(0, -6.5f + (i % 10) * 1.3f, -6 + (i / 10) * 1.3f)));
  // Every agent gets the same shift of 4 in z, so the rows move as a block and the routes don't
  // cross.
  for (NavAgent* a : agents) ASSERT_TRUE(a->SetDestination(a->transform()->position() + glm::vec3(0, 0, 4)));
  // The routes are planned before the crowd grows, so there is something for the growth to lose.
  Frames(1);
  for (int i = 0; i < 10; ++i) agents.push_back(MakeAgent(tower.Point(0, -3.5f + i * 1.1f, 6)));  // beside the stair
  EXPECT_EQ(Navigation::Get().agentCount(), 70);
  for (NavAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh()) << "every agent should have a place in the grown crowd";
  // Either state passes: the route may have been carried over or be waiting to be planned anew, as
  // long as the destination wasn't forgotten.
  EXPECT_TRUE(agents[0]->hasPath() || agents[0]->pathPending()) << "paths survive the regrowth";
  Frames(60 * 3);
  float closest = 1e9f;
  // Looks at the spacing at the end of the walk only, not at each frame on the way.
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j) {
      const glm::vec3 d = agents[i]->transform()->position() - agents[j]->transform()->position();
      closest = std::min(closest, glm::length(glm::vec2(d.x, d.z)));
    }
  // This agent started at z = -6 and was sent 4 further, so it should stand at -2.
  EXPECT_NEAR(agents[0]->transform()->position().z, -6 + 4, 0.2f) << "an early agent still reaches its destination";
  EXPECT_GT(closest, 0.8f * 0.6f) << "agents in rows should not get inside each other";
}

TEST_F(NavAgentTest, SurfaceMeshGoesWithItsScene) {
  engine::SceneManager::Get().Register("level", [](engine::Scene&) {
    GameObject* ground = GameObject::Create("ground");
    // A failed ASSERT in a lambda leaves only the lambda, and the test would go on. The check for
    // an active mesh after loading catches that case.
    ASSERT_TRUE(ground->AddComponent<engine::NavMeshSurface>()->Build(Tower{}.Source()));
  });
  engine::SceneManager::Get().Register("empty", [](engine::Scene&) {});
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("level"));
  ASSERT_NE(Navigation::Get().mesh(), nullptr) << "the level's surface makes its mesh active";
  // Created after the level was loaded, so it belongs to that scene and has to vanish along with
  // it.
  NavAgent* agent = MakeAgent(Tower{}.Point(0, 0, 0));
  EXPECT_TRUE(agent->isOnNavMesh());
  // The copy must join the crowd for itself. Sharing the original's place would leave the count at
  // 1 and tie both agents to one position.
  GameObject* copy = GameObject::Instantiate(agent->gameObject());
  NavAgent* copied = copy->GetComponent<NavAgent>();
  EXPECT_TRUE(copied->isOnNavMesh()) << "a copied agent gets its own place in the crowd";
  EXPECT_EQ(Navigation::Get().agentCount(), 2);

  // Loading another scene unloads the level, so the surface and both agents are torn down in the
  // same step. Neither pointer may be used after this.
  ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("empty"));
  EXPECT_EQ(Navigation::Get().mesh(), nullptr) << "unloading the level drops its navmesh";
  EXPECT_EQ(Navigation::Get().agentCount(), 0) << "and its agents";
  Frames(2);  // nothing left to update, nothing crashes
}

TEST_F(NavAgentTest, BrokenGeometryIsLoggedAndKeepsThePreviousMesh) {
  engine::LogCapture log;
  GameObject* ground = GameObject::Create("ground");
  auto* surface = ground->AddComponent<engine::NavMeshSurface>();
  // A good mesh has to be active first, or there would be nothing for the failed build to
  // preserve.
  ASSERT_TRUE(surface->Build(Tower{}.Source()));
  // Kept only to compare identity: a mesh rebuilt or swapped by the failed call would have another
  // address.
  engine::NavMesh* before = Navigation::Get().mesh();
  EXPECT_FALSE(surface->Build({})) << "empty geometry should not build";
  EXPECT_TRUE(log.Contains("Nav| navmesh geometry: there is no ground geometry")) << "the reason should be logged";
  EXPECT_EQ(Navigation::Get().mesh(), before) << "the working mesh stays active";
}

}  // namespace
