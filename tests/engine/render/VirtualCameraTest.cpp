/*
 * Checks how a brain picks one virtual camera and moves its own object's view to it. Each scene
 * test places cameras, adds a brain and steps a frame, which cuts to the first live camera. It
 * then changes a priority, an active state or a target and steps again, because the brain's pose
 * and field of view are read only after a frame has run. The choice goes by priority, then by
 * latest activation, and a change of camera blends over 1.5 s unless the blend time is 0. The last
 * test also checks the field of view arithmetic directly, without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Screen.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

using engine::CameraBrain;
using engine::GameObject;
using engine::VirtualCamera;

namespace {

class VirtualCameraTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  // Adding the component to an active object also activates the camera, so the order of these
  // calls in a test decides ties between equal priorities.
  static VirtualCamera* MakeCamera(const char* name, int priority, const glm::vec3& at, float fov = 60) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* cam = go->AddComponent<VirtualCamera>();
    cam->priority = priority;
    cam->fieldOfView = fov;
    return cam;
  }
  static CameraBrain* MakeBrain() { return GameObject::Create("Main Camera")->AddComponent<CameraBrain>(); }
};

TEST_F(VirtualCameraTest, HighestPriorityIsLiveAndAPriorityRaiseBlendsToIt) {
  VirtualCamera* follow = MakeCamera("follow", 10, {0, 10, -10}, 60);
  VirtualCamera* podium = MakeCamera("podium", 0, {20, 4, 0}, 40);
  // The podium camera is turned away from the first one's heading so that the rotation check at
  // the end fails if only the position is blended.
  podium->transform()->SetRotation(engine::EulerToQuat({0, 90, 0}));
  CameraBrain* brain = MakeBrain();
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), follow) << "the higher priority camera is live";
  EXPECT_EQ(brain->transform()->position(), glm::vec3(0, 10, -10)) << "the first camera is cut to";
  EXPECT_FALSE(brain->isBlending());

  podium->priority = 11;  // the match is over
  Frames(45);              // 0.75 s of the 1.5 s blend
  // The incoming camera counts as active from the start of the blend, so this says nothing about
  // whether the view has arrived; isBlending tells that.
  EXPECT_EQ(brain->activeVirtualCamera(), podium) << "raising a priority above the others makes it live";
  EXPECT_TRUE(brain->isBlending());
  const glm::vec3 mid = brain->transform()->position();
  EXPECT_NEAR(mid.x, 10, 0.3f) << "half way through an ease in-out blend the view is half way";
  EXPECT_NEAR(brain->fieldOfView, 50, 0.6f) << "and so is the field of view";
  // 45 + 46 = 91 frames, one more than the 90 that 1.5 s takes at 60 frames a second, so rounding
  // in the summed time can't leave the blend unfinished.
  Frames(46);
  EXPECT_FALSE(brain->isBlending()) << "the blend ends after 1.5 s";
  EXPECT_EQ(brain->transform()->position(), glm::vec3(20, 4, 0)) << "the view ends exactly at the podium camera";
  EXPECT_LT(engine::Angle(brain->transform()->rotation(), podium->transform()->rotation()), 0.01f);
  EXPECT_EQ(brain->fieldOfView, 40) << "with its field of view";
  EXPECT_TRUE(podium->isLive());
  EXPECT_FALSE(follow->isLive());
}

TEST_F(VirtualCameraTest, EaseInOutStartsAndEndsSlowly) {
  MakeCamera("a", 10, {0, 0, 0});
  VirtualCamera* b = MakeCamera("b", 5, {100, 0, 0});
  CameraBrain* brain = MakeBrain();
  Frames(1);
  b->priority = 20;
  std::vector<float> xs;
  // 90 frames span the whole 1.5 s blend, with one sample of x after each.
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    xs.push_back(brain->transform()->position().x);
  }
  // A linear blend would move 100 / 90, about 1.1 units, in every frame, and all three steps would
  // be equal. Asking for under a fifth of the middle step at both ends rules that out.
  const float firstStep = xs[1] - xs[0], middleStep = xs[45] - xs[44], lastStep = xs[88] - xs[87];
  EXPECT_LT(firstStep, middleStep * 0.2f) << "the blend starts slowly";
  EXPECT_LT(lastStep, middleStep * 0.2f) << "and ends slowly";
  for (size_t i = 1; i < xs.size(); ++i) ASSERT_GE(xs[i], xs[i - 1]) << "the view moves steadily toward the new camera";
}

TEST_F(VirtualCameraTest, TiesGoToTheLastActivatedAndDeactivationFallsBack) {
  VirtualCamera* a = MakeCamera("a", 10, {1, 0, 0});
  VirtualCamera* b = MakeCamera("b", 10, {2, 0, 0});
  CameraBrain* brain = MakeBrain();
  // With cuts, one frame is enough to bring the view to a newly chosen camera, so exact positions
  // can be compared below.
  brain->defaultBlend = 0;  // cuts
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), b) << "on equal priority the camera activated last wins";
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), a) << "re-activating a camera makes it the latest";
  EXPECT_EQ(brain->transform()->position(), glm::vec3(1, 0, 0)) << "a blend time of 0 cuts";
  // This switches off the component alone, while the step for b deactivates the whole object;
  // either way the camera leaves the choice.
  a->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), b) << "a disabled camera is never live";
  b->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), nullptr) << "with no camera nothing is live";
  EXPECT_EQ(brain->transform()->position(), glm::vec3(2, 0, 0)) << "and the main camera stays where it was";
}

TEST_F(VirtualCameraTest, FollowAndLookAtTrackTheirTargets) {
  GameObject* runner = GameObject::Create("runner");
  runner->transform()->SetPosition({5, 0, 5});
  VirtualCamera* cam = MakeCamera("follow", 10, {0, 0, 0});
  cam->follow = runner->transform();
  cam->lookAt = runner->transform();
  cam->followOffset = {0, 6, -8};
  CameraBrain* brain = MakeBrain();
  Frames(1);
  // (5, 0, 5) + (0, 6, -8) = (5, 6, -3).
  EXPECT_EQ(brain->transform()->position(), glm::vec3(5, 6, -3)) << "the camera stands at target + offset";
  // The direction from camera to target is the offset negated. A dot product above 0.9999 allows
  // less than one degree of error.
  const glm::vec3 toRunner = glm::normalize(glm::vec3(0, -6, 8));
  EXPECT_GT(glm::dot(brain->transform()->forward(), toRunner), 0.9999f) << "and looks at the target";
  EXPECT_EQ(cam->transform()->position(), glm::vec3(5, 6, -3)) << "the virtual camera's object shows its pose";
  runner->transform()->SetPosition({5, 0, 9});
  Frames(1);
  EXPECT_EQ(brain->transform()->position(), glm::vec3(5, 6, 1)) << "the view follows the moving target";
  GameObject::Destroy(runner);
  Frames(2);
  EXPECT_EQ(brain->transform()->position(), glm::vec3(5, 6, 1)) << "a destroyed target leaves the camera where it was";
}

TEST_F(VirtualCameraTest, ChangeMidBlendContinuesFromTheCurrentView) {
  MakeCamera("a", 10, {0, 0, 0});
  VirtualCamera* b = MakeCamera("b", 5, {10, 0, 0});
  VirtualCamera* c = MakeCamera("c", 1, {0, 0, 10});
  CameraBrain* brain = MakeBrain();
  Frames(1);
  b->priority = 20;
  Frames(45);
  // About (5, 0, 0), half way from a to b. Restarting from either camera's own pose would make the
  // view jump some 5 units, far beyond the 0.05 allowed below.
  const glm::vec3 mid = brain->transform()->position();
  c->priority = 30;
  Frames(1);
  EXPECT_LT(glm::distance(brain->transform()->position(), mid), 0.05f) << "a new blend starts from the view as it is";
  // The second blend takes its own full 90 frames from the moment c took over, and 100 leaves a
  // margin.
  Frames(100);
  EXPECT_EQ(brain->transform()->position(), glm::vec3(0, 0, 10)) << "and ends at the newest camera";
}

}  // namespace

TEST_F(VirtualCameraTest, AFramingThatKeepsItsWidthWidensOnANarrowerScreenOnly) {
  // keep is the width-to-height ratio whose view width is to be preserved, with 0 for off; aspect
  // is that of the screen.
  struct Case {
    const char* name;
    float keep, aspect, expected;
  } cases[] = {
      {"off", 0, 0.5625f, 60},
      {"a wider screen keeps the field of view", 1, 16.0f / 9, 60},
      {"a screen of that very ratio too", 1, 1, 60},
      {"a phone held upright sees a square screen's width", 1, 0.5f, 98.2132f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the upright phone, tan(30°) = 0.577 is divided by 0.5 to give 1.155, whose angle of
    // 49.107° doubles to 98.213°.
    const float fov = VirtualCamera::FieldOfViewKeepingWidth(60, c.keep, c.aspect);
    EXPECT_NEAR(fov, c.expected, 1e-3f);
    // Half the view's width at unit distance is tan(fov / 2) * aspect. The max picks the kept
    // ratio only when the screen is narrower than it.
    const float widthHere = std::tan(glm::radians(fov) / 2) * c.aspect;
    const float widthThere = std::tan(glm::radians(60.0f) / 2) * std::max(c.aspect, c.keep);
    EXPECT_NEAR(widthHere, widthThere, 1e-4f) << "the view is exactly as wide as at the kept ratio";
  }

  // The screen size is shared static state, so it is put back by a destructor, which runs however
  // the test is left.
  struct ScreenReset {
    ~ScreenReset() { engine::Screen::Reset(); }
  } reset;
  // 720 / 1280 = 0.5625, narrower than the kept ratio of 1, so the 60° view widens to about 91.5°.
  engine::Screen::width = 720;
  engine::Screen::height = 1280;
  VirtualCamera* podium = MakeCamera("podium", 10, {0, 4, -7}, 60);
  podium->keepWidthOfAspect = 1;
  CameraBrain* brain = MakeBrain();
  Frames(1);
  EXPECT_NEAR(brain->fieldOfView, VirtualCamera::FieldOfViewKeepingWidth(60, 1, 0.5625f), 1e-3f)
      << "the live camera's widened view reaches the brain";
}
