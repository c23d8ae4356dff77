/*
 * Checks how a camera maps world points to screen pixels and viewport fractions and back, and
 * which camera counts as the main one. The projection reads the global screen size at the time of
 * the call, so the fixture sets it to 800 by 600 before each test and resets it afterwards.
 * Cameras are components on game objects created in the fixture's scene. A pose driven by a
 * virtual camera reaches the camera only once a frame has run.
 */
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

using engine::Camera;
using engine::GameObject;

namespace {

class CameraProjectionTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  void SetUp() override {
    engine::Screen::width = 800;
    engine::Screen::height = 600;
  }
  // The screen size is static and one test turns it to portrait, so without the reset it would
  // carry over into tests outside this fixture.
  void TearDown() override { engine::Screen::Reset(); }

  // The default tag makes the camera a candidate for Camera::main(); pass another tag to test the
  // fallback. The camera goes away with its game object, so callers destroy that and not the
  // component.
  static Camera* MakeCamera(const glm::vec3& pos, const glm::vec3& euler, const std::string& tag = "MainCamera") {
    GameObject* go = GameObject::Create("cam");
    go->tag = tag;
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

// The tolerance holds for each axis on its own, not for the distance between the points, so a
// failure shows which axis is off.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST_F(CameraProjectionTest, WorldToScreenAndBackIsTheSamePoint) {
  struct Case {
    glm::vec3 camPos, camEuler;
    bool ortho;
    glm::vec3 point;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, false, {1, 2, 10}},
      {{3, 5, -8}, {30, 45, 0}, false, {4, 1, 2}},
      {{-2, 10, 4}, {70, 200, 10}, false, {-3, 0, 1}},
      {{0, 0, 0}, {0, 0, 0}, true, {2, -1, 5}},
      {{1, 2, 3}, {10, 90, 0}, true, {7, 3, 2}},
  };
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.camPos, c.camEuler);
    cam->orthographic = c.ortho;
    // The way back works only because z keeps the depth: a pixel alone stands for a whole line of
    // world points.
    const glm::vec3 screen = cam->WorldToScreenPoint(c.point);
    ExpectNear(cam->ScreenToWorldPoint(screen), c.point, 1e-3f,
               "screen -> world should return the projected point (ortho " + std::to_string(c.ortho) + ")");
    const glm::vec3 vp = cam->WorldToViewportPoint(c.point);
    ExpectNear(cam->ViewportToWorldPoint(vp), c.point, 1e-3f, "viewport -> world should return the point");
    // The ray through the screen point passes through the world point.
    const engine::Ray ray = cam->ScreenPointToRay(glm::vec2(screen));
    // The dot product gives how far along the ray the point nearest to c.point lies, provided the
    // direction has unit length. That nearest point equals c.point only if the ray passes through
    // it.
    const float along = glm::dot(c.point - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), c.point, 1e-3f, "the pick ray should pass through the point");
    GameObject::DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraProjectionTest, ScreenSpaceIsPixelsFromTheTopLeftWithDepthInFront) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  // Half of 800 by 600 is (400, 300), and z is the distance in world units, not a normalised
  // depth.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {400, 300, 5}, 1e-3f, "a point ahead should land mid-screen at its distance");
  const glm::vec3 upRight = cam->WorldToScreenPoint({1, 1, 5});
  EXPECT_GT(upRight.x, 400) << "+x should be to the right on screen";
  EXPECT_LT(upRight.y, 300) << "+y should be up on screen, which is a smaller pixel row";
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0) << "a point behind the camera should get a negative depth";
  // The top edge of the view is half the vertical field of view above the axis.
  const float edge = 5 * std::tan(glm::radians(cam->fieldOfView * 0.5f));
  EXPECT_NEAR(cam->WorldToScreenPoint({0, edge, 5}).y, 0, 1e-2f) << "the top edge should be row 0";
  const engine::Ray centre = cam->ViewportPointToRay({0.5f, 0.5f});
  ExpectNear(centre.direction, engine::kForward, 1e-5f, "the centre ray should point along the camera's forward");
}

TEST_F(CameraProjectionTest, ProjectionFollowsTheScreenSize) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  const glm::vec3 p(2, 1, 6);
  // Going from 800 x 600 to 600 x 800 takes the aspect from 4/3 to 3/4, so the offset from the
  // centre grows by 16/9 in x and stays the same in y. The point must lie right of the centre for
  // the comparison below to hold.
  const glm::vec3 wide = cam->WorldToViewportPoint(p);
  engine::Screen::width = 600;
  engine::Screen::height = 800;  // portrait
  const glm::vec3 tall = cam->WorldToViewportPoint(p);
  EXPECT_NEAR(wide.y, tall.y, 1e-5f) << "the vertical field of view should not depend on the aspect";
  EXPECT_GT(tall.x, wide.x) << "a narrower screen should put the same point further right";
}

TEST_F(CameraProjectionTest, BrainOnTheCameraSetsItsPoseAndFieldOfView) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  // With no blend time the brain cuts straight to the shot, so one frame is enough to reach its
  // final values.
  cam->gameObject()->AddComponent<engine::CameraBrain>()->defaultBlend = 0;
  const glm::vec3 p(1, 1, 10);
  const glm::vec3 wide = cam->WorldToScreenPoint(p);
  GameObject* shot = GameObject::Create("close-up");
  shot->transform()->SetPosition({0, 0, -2});
  shot->AddComponent<engine::VirtualCamera>()->fieldOfView = 30;
  Frames(1);
  EXPECT_FLOAT_EQ(cam->activeFieldOfView(), 30) << "the brain's field of view should be the camera's";
  const glm::vec3 narrow = cam->WorldToScreenPoint(p);
  // The shot stands 2 units further back, which alone would shrink the offset to 10/12 of its
  // size. Growing by more than half therefore has to come from the narrower angle.
  EXPECT_GT(narrow.x - 400, (wide.x - 400) * 1.5f) << "a narrower view should push the point away from the centre";
  // From z = -2 to the point at z = 10 is 12; the camera's starting pose would give 10.
  EXPECT_NEAR(narrow.z, 12, 1e-3f) << "the projection should use the pose the brain wrote";
}

TEST_F(CameraProjectionTest, MainCameraIsTheTaggedActiveOne) {
  EXPECT_EQ(Camera::main(), nullptr) << "no camera should mean no main camera";
  // Created before the tagged one, so a lookup that just took the first camera would fail the next
  // step.
  Camera* other = MakeCamera({0, 0, 0}, {0, 0, 0}, "Untagged");
  EXPECT_EQ(Camera::main(), other) << "an untagged camera should serve when there is no tagged one";
  Camera* tagged = MakeCamera({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(Camera::main(), tagged) << "the camera tagged MainCamera should win";
  // Two ways of switching off are covered: here the whole game object, further down only the
  // camera component.
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), other) << "an inactive camera should not be the main camera";
  other->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr) << "a disabled camera should not be the main camera";
}

}  // namespace
