/*
 * Builds navmeshes from small box and triangle scenes and checks what an agent can reach on them:
 * which heights are climbed, which surfaces count as ground, which geometry is refused and how
 * queries pick a point. Most scenes come from Tower, whose floors and stairs sit at computable
 * places, so the expected corners and heights follow from its formulas. The bake works on a grid,
 * which is why positions are compared with tolerances and not exactly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "NavTestSupport.h"

using engine::NavArea;
using engine::NavMesh;
using engine::NavMeshSource;
using engine::NavPathStatus;
using navtest::Tower;

namespace {

// Bakes with default settings. It returns a value and so can only EXPECT; a failed build comes
// back as null and the caller must assert before using the mesh.
std::unique_ptr<NavMesh> BuildOrFail(const NavMeshSource& src) {
  std::string error;
  auto mesh = NavMesh::Build(src, {}, &error);
  EXPECT_TRUE(mesh) << "the geometry should build: " << error;
  return mesh;
}

TEST(NavMeshClimbTest, StairsOfBlockRisesAreWalkableAndLedgesOfSeveralBlocksAreNot) {
  struct Case {
    float rise;
    bool stairs;
    NavPathStatus expected;
    const char* what;
  } cases[] = {
      {0.3f, false, NavPathStatus::Complete, "a single 0.3 step is walked up"},
      {0.6f, false, NavPathStatus::Partial, "a ledge of two blocks is not climbed"},
      {0.9f, false, NavPathStatus::Partial, "a ledge of three blocks is not climbed"},
      {1.5f, false, NavPathStatus::Partial, "a ledge of five blocks is not climbed"},
      {0.6f, true, NavPathStatus::Complete, "two 0.3 stairs are walked up"},
      {1.5f, true, NavPathStatus::Complete, "five 0.3 stairs are walked up"},
      {3.0f, true, NavPathStatus::Complete, "ten 0.3 stairs are walked up"},
  };
  for (const Case& c : cases) {
    Tower tower{2, c.rise, c.stairs};
    auto mesh = BuildOrFail(tower.Source());
    ASSERT_TRUE(mesh);
    // Runs from z = -4 on floor 0 to z = 17 on floor 1, across the front edge at z = 7. The
    // longest stair, rise 3.0, has 10 steps and starts at z = 7 - 10 = -3, so the start point is
    // still in front of it.
    const engine::NavPath path = mesh->CalculatePath(tower.Point(0, 0, -4), tower.Point(1, 0, 3));
    EXPECT_EQ(path.status, c.expected) << c.what << " (rise " << c.rise << ")";
    // An unreachable goal still yields corners, leading as near to it as the mesh allows. Floor
    // 0's top is at y = 0 and the lowest ledge at 0.6, so an end below 0.2 cannot be on the upper
    // floor.
    if (c.expected == NavPathStatus::Partial) {
      ASSERT_FALSE(path.corners.empty());
      EXPECT_LT(path.corners.back().y, 0.2f) << c.what << ": the path should end on the lower floor";
      EXPECT_NEAR(path.corners.back().z, 7.0f, 0.6f) << c.what << ": the path should end at the foot of the ledge";
    }
  }
}

TEST(NavMeshClimbTest, PathToTheThirdFloorUsesBothStairs) {
  Tower tower;
  auto mesh = BuildOrFail(tower.Source());
  ASSERT_TRUE(mesh);
  // With the default tower the goal is at y = 3, z = 28. The first stair covers z 2 to 7 at x = -5
  // and the second z 16 to 21 at x = +5, so the path has to cross from one side to the other on
  // floor 1.
  const engine::NavPath path = mesh->CalculatePath(tower.Point(0, 0, -4), tower.Point(2, 0, 0));
  ASSERT_EQ(path.status, NavPathStatus::Complete) << "floor 2 should be reachable over the stairs";
  EXPECT_NEAR(path.corners.back().y, tower.Top(2), 0.15f) << "the path should end on top of floor 2";
  // The straight line is 30 long; going by x = -5 and x = +5 makes it clearly longer.
  EXPECT_GT(path.Length(), 33.0f) << "the path should detour to the stairs";
  for (size_t i = 1; i < path.corners.size(); ++i) {
    const float dy = path.corners[i].y - path.corners[i - 1].y;
    const float run = glm::distance(glm::vec2(path.corners[i].x, path.corners[i].z),
                                    glm::vec2(path.corners[i - 1].x, path.corners[i - 1].z));
    // Allows one small step plus a slope a little steeper than the stairs' 0.3 per unit. A whole
    // stair, 1.5 up over a run of 5, stays under 0.4 + 2.25 = 2.65; jumping a 1.5 ledge over a run
    // of 0.5 would exceed 0.625.
    EXPECT_LE(std::fabs(dy), 0.4f + run * 0.45f) << "segment " << i << " should not climb a ledge";
  }
}

TEST(NavMeshSolidTest, SurfacesBuriedInsideASolidBoxAreNotWalkable) {
  NavMeshSource src;
  src.AddBox({0, 2, 0}, {10, 4, 10});   // a solid block from y 0 to 4
  src.AddBox({0, 0.5f, 0}, {2, 1, 2});  // buried inside it, top at 1 with 3 units of "room" above
  auto mesh = BuildOrFail(src);
  ASSERT_TRUE(mesh);
  // The search is too low to reach the block's top at y = 4, so a hit could only be the buried
  // surface at y = 1.
  EXPECT_FALSE(mesh->FindNearest({0, 1, 0}, {0.9f, 0.3f, 0.3f}))
      << "the top of the buried box lies inside solid and must not become a walkable island";
  const auto top = mesh->FindNearest({0, 4, 0}, {0.5f, 0.3f, 0.3f});
  ASSERT_TRUE(top) << "the top of the solid block should be walkable";
  EXPECT_NEAR(top->y, 4.0f, 0.15f) << "the navmesh should lie on the top of the block";
}

TEST(NavMeshSolidTest, RotatedBoxesAndTrianglesBothMakeGround) {
  NavMeshSource src;
  // Half the side is 3, so after the turn the corners lie on the axes at 3 × √2 ≈ 4.24, and a
  // point is on the box where |x| + |z| is at most 4.24.
  src.AddBox({0, -0.5f, 0}, {6, 1, 6}, 45);
  src.AddTriangle({10, 0, -3}, {16, 0, -3}, {10, 0, 3});   // either winding is walkable
  src.AddTriangle({16, 0, -3}, {16, 0, 3}, {10, 0, 3});
  auto mesh = BuildOrFail(src);
  ASSERT_TRUE(mesh);
  // z = 3.5 is beyond the unturned edge at 3 but within 4.24. The next probe is the reverse: (2.8,
  // 2.8) is inside the unturned box, yet 2.8 + 2.8 = 5.6 is outside the turned one. Together they
  // show that the angle is applied.
  EXPECT_TRUE(mesh->SamplePosition({0, 0, 3.5f}, 0.2f)) << "a corner of the box turned by 45 degrees reaches z 4.2";
  EXPECT_FALSE(mesh->SamplePosition({2.8f, 0, 2.8f}, 0.2f)) << "the unturned box's corner is outside the turned one";
  // (13, 0) is the middle of the diagonal the triangles share, so a gap along their common edge
  // would show here.
  EXPECT_TRUE(mesh->SamplePosition({13, 0, 0}, 0.2f)) << "the two triangles should form walkable ground";
}

TEST(NavMeshBuildTest, UnusableGeometryIsRefusedWithAReason) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    // The nested braces fill the boxes first and the triangles second. A box marked NotWalkable
    // still counts towards the extent: the huge one is refused as too large although a small
    // walkable box stands beside it.
    NavMeshSource src;
    // Just a part of the message, so that the rest of its wording can change without breaking the
    // test.
    const char* fragment;
  } cases[] = {
      {{}, "no ground geometry"},
      {{{{glm::vec3(0, nan, 0), glm::vec3(1), 0, NavArea::Walkable}}, {}}, "not a finite number"},
      {{{{glm::vec3(0), glm::vec3(1, 0, 1), 0, NavArea::Walkable}}, {}}, "not positive"},
      {{{}, {{glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), NavArea::Walkable}}}, "nothing is walkable"},
      {{{{glm::vec3(0), glm::vec3(5, 1, 5), 0, NavArea::NotWalkable}}, {}}, "nothing is walkable"},
      {{{{glm::vec3(0), glm::vec3(5000, 1, 5), 0, NavArea::Walkable}}, {}}, "too large"},
      // Sizes whose cell count overflows an int: once they passed as a small grid.
      {{{{glm::vec3(0), glm::vec3(1e9f, 1, 0.3f), 45, NavArea::NotWalkable},
         {glm::vec3(0), glm::vec3(10, 1, 10), 0, NavArea::Walkable}},
        {}},
       "too large"},
      {{{{glm::vec3(0), glm::vec3(9e18f, 1, 9e18f), 0, NavArea::Walkable}}, {}}, "too large"},
      {{{{glm::vec3(0), glm::vec3(10, 3e38f, 10), 0, NavArea::Walkable}}, {}}, "not finite"},
      {{{{glm::vec3(0), glm::vec3(10, 2000, 10), 0, NavArea::Walkable}}, {}}, "too tall"},
  };
  for (const Case& c : cases) {
    // A new string for each case, so that the reason from an earlier case cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(NavMesh::Build(c.src, {}, &error)) << "building should fail with \"" << c.fragment << "\"";
    EXPECT_NE(error.find(c.fragment), std::string::npos) << "the reason should say \"" << c.fragment << "\", got: " << error;
  }
}

TEST(NavMeshAreaTest, BridgesCanBeSwitchedOffAndOn) {
  Tower tower{2, 1.5f, true, NavArea::Bridge};
  auto mesh = BuildOrFail(tower.Source());
  ASSERT_TRUE(mesh);
  const glm::vec3 from = tower.Point(0, 0, -4), to = tower.Point(1, 0, 3);
  // Acts on the mesh already built, with no new bake. The floors do not carry the Bridge area, so
  // only the stair drops out and the path ends partway.
  mesh->SetAreaEnabled(NavArea::Bridge, false);
  EXPECT_FALSE(mesh->IsAreaEnabled(NavArea::Bridge));
  EXPECT_EQ(mesh->CalculatePath(from, to).status, NavPathStatus::Partial) << "without its bridge floor 1 is out of reach";
  mesh->SetAreaEnabled(NavArea::Bridge, true);
  EXPECT_EQ(mesh->CalculatePath(from, to).status, NavPathStatus::Complete) << "the bridge should be usable again";
}

TEST(NavMeshQueryTest, NearestPointPrefersTheGroundBelowAStackedRunner) {
  Tower tower;
  auto mesh = BuildOrFail(tower.Source());
  ASSERT_TRUE(mesh);
  // A runner on floor 1 carrying 12 blocks: its transform is 3.6 above the floor, which is
  // also above floor 2's height; the ground under it is floor 1.
  const auto hit = mesh->FindNearest(tower.Point(1, 0, 0) + glm::vec3(0, 3.6f, 0));
  ASSERT_TRUE(hit) << "the floor below should be found";
  EXPECT_NEAR(hit->y, tower.Top(1), 0.15f) << "the nearest ground is the floor under the runner";
  EXPECT_NEAR(hit->z, 14.0f, 0.01f) << "straight down";
  EXPECT_FALSE(mesh->SamplePosition({0, 0, -30}, 2)) << "nothing lies within 2 of a point far off the tower";
  // The front edge of floor 0 is at z = -7, so this point is 0.2 beyond it. The result must lie
  // past z = -6.75, at least 0.25 in from the drop and still within the radius of 1.
  const auto edge = mesh->SamplePosition({0, 0, -7.2f}, 1);
  ASSERT_TRUE(edge) << "a point just off the front edge should map onto the mesh";
  EXPECT_GT(edge->z, -7.0f + 0.25f) << "the walkable edge keeps the agent radius from the drop";
}

}  // namespace
