#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "engine/core/MathUtil.h"

using engine::GameObject;

namespace {

class SceneTransformTest : public ::testing::Test, public enginetest::SceneFixture {};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(SceneTransformTest, EulerAnglesApplyZThenXThenY) {
  struct Case {
    glm::vec3 euler;
    glm::vec3 forward;
  } cases[] = {
      {{0, 90, 0}, {1, 0, 0}},    // a positive turn about y brings +z toward +x
      {{0, 180, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, -1, 0}},   // pitching +90 about x points forward down
      {{0, 0, 90}, {0, 0, 1}},    // roll leaves forward alone
  };
  for (const auto& c : cases) ExpectNear(engine::EulerToQuat(c.euler) * engine::kForward, c.forward, "forward");
  // Order: z first, then x, then y (so y is outermost).
  const glm::quat q = engine::EulerToQuat({30, 40, 50});
  const glm::quat manual = glm::angleAxis(glm::radians(40.0f), engine::kUp) *
                           glm::angleAxis(glm::radians(30.0f), engine::kRight) *
                           glm::angleAxis(glm::radians(50.0f), engine::kForward);
  EXPECT_NEAR(engine::Angle(q, manual), 0.0f, 1e-2f);
  ExpectNear(engine::QuatToEuler(q), {30, 40, 50}, "Euler angles read back");
  ExpectNear(engine::QuatToEuler(engine::EulerToQuat({0, -90, 0})), {0, 270, 0}, "angles wrap into [0, 360)");
}

TEST_F(SceneTransformTest, ReparentingKeepsTheWorldPoseAndGoesLast) {
  GameObject* a = GameObject::Create("a");
  a->transform()->SetPosition({10, 0, 0});
  a->transform()->SetEulerAngles({0, 90, 0});
  GameObject* first = GameObject::Create("first", a->transform());
  GameObject* b = GameObject::Create("b");
  b->transform()->SetPosition({10, 0, 5});
  b->transform()->SetParent(a->transform());
  ExpectNear(b->transform()->position(), {10, 0, 5}, "world position kept");
  ExpectNear(b->transform()->localPosition(), {-5, 0, 0}, "local position in the turned parent");
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 1) << "a new child goes last";
  b->transform()->SetSiblingIndex(0);
  EXPECT_EQ(a->transform()->GetChild(0), b->transform());
  EXPECT_EQ(first->transform()->GetSiblingIndex(), 1);
  a->transform()->SetPosition({0, 0, 0});
  ExpectNear(b->transform()->position(), {0, 0, 5}, "children follow their parent");
  EXPECT_EQ(a->transform()->Find("b"), b->transform());
  EXPECT_EQ(a->transform()->Find("nobody"), nullptr);
}

// Children leave out of thousands (blocks taken from a stage), come, move among the others and
// are destroyed, and the list is read between steps or only after many: it always matches a
// plain ordered list of the same steps, in order, count, index and sibling index.
TEST_F(SceneTransformTest, ChildrenKeepTheirOrderThroughLeavesAndArrivals) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* elsewhere = GameObject::Create("elsewhere");
  std::vector<engine::Transform*> model;
  unsigned seed = 12345;
  auto next = [&](unsigned n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 600; ++i) model.push_back(GameObject::Create("c" + std::to_string(i), parent->transform())->transform());
  auto expectSame = [&](int step) {
    engine::Transform* p = parent->transform();
    ASSERT_EQ(p->childCount(), static_cast<int>(model.size())) << "step " << step;
    ASSERT_EQ(p->children(), model) << "step " << step;
    for (size_t i = 0; i < model.size(); i += 37) {
      EXPECT_EQ(p->GetChild(static_cast<int>(i)), model[i]) << "step " << step;
      EXPECT_EQ(model[i]->GetSiblingIndex(), static_cast<int>(i)) << "step " << step;
    }
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned what = next(100);
    if (what < 45 && !model.empty()) {  // one leaves: re-parented, unparented or destroyed
      const size_t i = next(static_cast<unsigned>(model.size()));
      engine::Transform* t = model[i];
      model.erase(model.begin() + static_cast<long>(i));
      if (what < 15) t->SetParent(elsewhere->transform());
      else if (what < 30) t->SetParent(nullptr);
      else GameObject::DestroyImmediate(t->gameObject());
    } else if (what < 55 && !model.empty()) {  // the last one leaves (holes at the end)
      engine::Transform* t = model.back();
      model.pop_back();
      t->SetParent(elsewhere->transform());
    } else if (what < 85) {  // one comes, last
      engine::Transform* t = GameObject::Create("n" + std::to_string(step))->transform();
      t->SetParent(parent->transform());
      model.push_back(t);
    } else if (what < 90 && !model.empty()) {  // one moves among the others
      const size_t from = next(static_cast<unsigned>(model.size()));
      const size_t to = next(static_cast<unsigned>(model.size()));
      engine::Transform* t = model[from];
      model.erase(model.begin() + static_cast<long>(from));
      model.insert(model.begin() + static_cast<long>(to), t);
      t->SetSiblingIndex(static_cast<int>(to));
    } else if (what < 93) {
      expectSame(step);
    } else if (!model.empty()) {  // a name found among the holes
      const engine::Transform* t = model[next(static_cast<unsigned>(model.size()))];
      EXPECT_EQ(parent->transform()->Find(t->gameObject()->name), t) << "step " << step;
    }
    if (step % 500 == 499) expectSame(step);
  }
  expectSame(3000);
}

TEST_F(SceneTransformTest, PointsRoundTripThroughLocalSpace) {
  GameObject* a = GameObject::Create("a");
  a->transform()->SetPosition({1, 2, 3});
  a->transform()->SetEulerAngles({10, 20, 30});
  a->transform()->SetLocalScale({2, 2, 2});
  const glm::vec3 p{4, -5, 6};
  ExpectNear(a->transform()->TransformPoint(a->transform()->InverseTransformPoint(p)), p, "round trip");
}

}  // namespace
