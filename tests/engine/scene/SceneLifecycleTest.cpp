/*
 * Checks the order and timing of component callbacks through loading, activation, copying,
 * disabling and destruction, and also delayed calls, routines, scene changes and the order of root
 * objects. A recorder component appends what it receives to a shared event list; the tests run
 * whole frames and compare that list with an expected sequence, often clearing it first so that
 * callbacks from the set-up do not count. Destroy and LoadScene act at the end of a frame, so
 * their tests look at the state both before and after running one. Handles that must be read after
 * a destruction are held as Ref, which then reads as null.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/core/MathUtil.h"

using engine::GameObject;
using engine::SceneManager;

namespace {

// Kept outside the recorders so that the disable and destroy entries can still be read once the
// component is gone.
std::vector<std::string> events;
bool recordFixed = false;  // most tests leave the fixed steps out of the record

// Records every callback it receives as "<name>.<callback>".
class Recorder : public engine::Cloneable<Recorder> {
 public:
  std::string id;
  engine::Ref<engine::Transform> target;  // a handle into its own subtree (remapped on copy)
  void Awake() override { events.push_back(id + ".awake"); }
  void OnEnable() override { events.push_back(id + ".enable"); }
  void Start() override { events.push_back(id + ".start"); }
  void Update() override { events.push_back(id + ".update"); }
  void LateUpdate() override { events.push_back(id + ".late"); }
  void FixedUpdate() override {
    if (recordFixed) events.push_back(id + ".fixed");
  }
  void OnDisable() override { events.push_back(id + ".disable"); }
  void OnDestroy() override { events.push_back(id + ".destroy"); }
  // Returns whether the name was recognised. The time is part of the entry, so a reader of the
  // list has to match on the "t.ping" prefix, not on the whole string.
  bool InvokeMethod(std::string_view m) override {
    if (m != "Ping") return false;
    events.push_back(id + ".ping@" + std::to_string(engine::Time::time));
    return true;
  }
  // Without this remap, the handle in a copy would still point at the child of the original.
  void OnCloned(const engine::CloneMap& map) override { map.RemapInPlace(target); }
};

// The id and order are set after AddComponent returns, so a callback made inside that call would
// be recorded without its id. The tests that compare awake and enable entries therefore add the
// recorder during a scene load or to an inactive object, or look at a copy.
Recorder* AddRecorder(GameObject* go, std::string id, int order = 0) {
  auto* r = go->AddComponent<Recorder>();
  r->id = std::move(id);
  r->executionOrder = order;
  return r;
}

class SceneLifecycleTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  // Both globals outlive a test, and resetting the scene runtime may itself destroy recorders left
  // from before; the fixture's constructor has done that reset by the time this runs.
  void SetUp() override {
    events.clear();
    recordFixed = false;
  }
};

TEST_F(SceneLifecycleTest, LoadingWiresEverythingBeforeAwakeThenStartsBeforeTheFirstFrame) {
  // The recorder with order 10 is created before the one with -5, so creation order would give the
  // wrong list. The third object is switched off only after its recorder is attached, yet it must
  // record nothing, which shows that awake waits until the builder has returned.
  SceneManager::Get().Register("level", [](engine::Scene&) {
    AddRecorder(GameObject::Create("late"), "b", 10);
    AddRecorder(GameObject::Create("early"), "a", -5);
    GameObject* off = GameObject::Create("off");
    AddRecorder(off, "off");
    off->SetActive(false);
  });
  ASSERT_TRUE(SceneManager::Get().LoadSceneNow("level"));
  EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}))
      << "loaded callbacks run after the whole scene exists, lowest execution order first; inactive objects wait";
  events.clear();
  recordFixed = true;
  Frames(1, 0.02f);
  EXPECT_EQ(events, (std::vector<std::string>{"a.start", "b.start", "a.fixed", "b.fixed", "a.update", "b.update",
                                              "a.late", "b.late"}))
      << "start before the first fixed step, then fixed, update and late in execution order";
}

TEST_F(SceneLifecycleTest, DeactivationStopsCallbacksAndActivationAwakensLateObjectsOnce) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  child->SetActive(false);
  AddRecorder(child, "c");
  EXPECT_TRUE(events.empty()) << "a component of an inactive object is not loaded yet";
  child->SetActive(true);
  // The child's own flag stays true; the change comes from above, and still the recorder gets its
  // disable.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy()) << "a child is inactive in the hierarchy when its parent is";
  EXPECT_TRUE(child->activeSelf());
  // No frame has run since the child became active, so its start is still due. This frame finds it
  // inactive and records nothing; start comes in the frame after reactivation, while awake is not
  // repeated.
  Frames(1);
  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"c.awake", "c.enable", "c.disable", "c.enable"}));
  events.clear();
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"c.start", "c.update", "c.late"}));
}

TEST_F(SceneLifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadNull) {
  GameObject* go = GameObject::Create("box");
  GameObject* child = GameObject::Create("inner", go->transform());
  engine::Ref<GameObject> ref = go;
  engine::Ref<engine::Transform> childRef = child->transform();
  AddRecorder(go, "box");
  Frames(1);
  events.clear();
  GameObject::Destroy(go);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  Frames(1);
  EXPECT_FALSE(ref) << "a destroyed object reads as null";
  EXPECT_FALSE(childRef) << "its subtree goes with it";
  // An object marked for destruction still gets update and late update in that frame, and disable
  // comes before destroy.
  EXPECT_EQ(events, (std::vector<std::string>{"box.update", "box.late", "box.disable", "box.destroy"}));
}

TEST_F(SceneLifecycleTest, DelayedDestroyWaitsGameTime) {
  engine::Ref<GameObject> ref = GameObject::Create("fx");
  // Frame 30 would land on 0.5 s, where summed floats may fall just short. The test therefore
  // looks at 29 frames (0.483 s) and at 31 (0.517 s), on either side of it.
  GameObject::Destroy(ref.get(), 0.5f);
  Frames(29, 1.0f / 60);
  EXPECT_TRUE(ref) << "not yet after 29 frames (0.483 s)";
  Frames(2, 1.0f / 60);
  EXPECT_FALSE(ref) << "gone once 0.5 s have passed";
}

TEST_F(SceneLifecycleTest, CopiesCarryComponentsAndPointIntoTheirOwnSubtree) {
  GameObject* prefab = GameObject::Create("runner");
  prefab->tag = "Player";
  prefab->SetLayer(3);
  GameObject* feet = GameObject::Create("feet", prefab->transform());
  feet->transform()->SetLocalPosition({0, -1, 0});
  auto* rec = AddRecorder(prefab, "orig");
  rec->target = feet->transform();
  prefab->transform()->SetPosition({5, 0, 0});
  events.clear();

  // glm::quat takes w first, so this is no rotation. With the copy at (0, 0, 9) and the feet one
  // unit below their parent, the copied feet are expected at y = -1 and z = 9; a handle still
  // aimed at the original's feet would read z = 0.
  GameObject* copy = GameObject::Instantiate(prefab, glm::vec3(0, 0, 9), glm::quat(1, 0, 0, 0));
  auto* copied = copy->GetComponent<Recorder>();
  ASSERT_NE(copied, nullptr) << "the behaviour is copied";
  EXPECT_EQ(copied->id, "orig");
  EXPECT_EQ(copy->tag, "Player");
  EXPECT_EQ(copy->layer(), 3);
  ASSERT_EQ(copy->transform()->childCount(), 1);
  EXPECT_EQ(copied->target.get(), copy->transform()->GetChild(0)) << "a handle into the subtree follows the copy";
  EXPECT_NEAR(copied->target->position().z, 9.0f, 1e-5f);
  EXPECT_NEAR(copied->target->position().y, -1.0f, 1e-5f);
  EXPECT_EQ(events, (std::vector<std::string>{"orig.awake", "orig.enable"})) << "a copy is loaded at once";
}

TEST_F(SceneLifecycleTest, InvokeByNameRunsAfterTheDelayAndCancelStopsIt) {
  auto* rec = AddRecorder(GameObject::Create("timer"), "t");
  Frames(1, 0.1f);
  events.clear();
  // Three frames of 0.1 s pass the 0.25 s delay but not the 1.0 s one, so the cancel finds just
  // the second call waiting. The ten frames after it go well past 1.0 s, when that call would have
  // run.
  rec->Invoke("Ping", 0.25f);
  rec->Invoke("Ping", 1.0f);
  EXPECT_TRUE(rec->IsInvoking("Ping"));
  Frames(3, 0.1f);
  rec->CancelInvoke("Ping");
  Frames(10, 0.1f);
  std::vector<std::string> pings;
  // The list also holds update entries from these frames; rfind with position 0 tests whether the
  // entry starts with the prefix.
  for (const auto& e : events)
    if (e.rfind("t.ping", 0) == 0) pings.push_back(e);
  ASSERT_EQ(pings.size(), 1u) << "the first call ran, the cancelled one did not";
  EXPECT_FALSE(rec->IsInvoking("Ping"));
}

TEST_F(SceneLifecycleTest, RoutinesResumeAfterTheirWaitAndStopWhenTheObjectIsDeactivated) {
  GameObject* go = GameObject::Create("r");
  auto* rec = AddRecorder(go, "r");
  int parts = 0;
  // The returned value is the wait before the next part. The first four calls return 0.5, so at
  // three parts the routine still has work left, and its stopping there later must come from the
  // deactivation.
  rec->StartRoutine([&parts]() -> float { return ++parts < 5 ? 0.5f : -1.0f; });
  EXPECT_EQ(parts, 1) << "the first part runs at once";
  Frames(10, 0.1f);  // 1.0 s
  EXPECT_EQ(parts, 3) << "parts at 0, 0.5 and 1.0 s";
  // No frame runs between the two calls, so the routine has to be stopped by the deactivation
  // itself, and activating again must not bring it back. The 20 frames that follow (2 s) leave
  // time for the remaining parts.
  go->SetActive(false);
  go->SetActive(true);
  Frames(20, 0.1f);
  EXPECT_EQ(parts, 3) << "deactivation stops the routine";
}

TEST_F(SceneLifecycleTest, LoadingAnotherSceneReplacesTheOldOneButKeepsPersistentObjects) {
  SceneManager& sm = SceneManager::Get();
  sm.Register("one", [](engine::Scene&) { AddRecorder(GameObject::Create("a"), "one"); });
  sm.Register("two", [](engine::Scene&) { AddRecorder(GameObject::Create("b"), "two"); });
  // Takes effect within the call, unlike LoadScene below, so the objects made next belong to scene
  // "one".
  sm.LoadSceneNow("one");
  engine::Ref<GameObject> kept = GameObject::Create("service");
  GameObject::DontDestroyOnLoad(kept.get());
  engine::Ref<GameObject> a = sm.ActiveScene()->FindRoot("a");
  EXPECT_FALSE(sm.LoadScene("missing")) << "an unknown name is refused";
  Frames(1);
  EXPECT_EQ(sm.ActiveScene()->name(), "one") << "and the current scene keeps running";
  EXPECT_TRUE(sm.LoadScene("two"));
  EXPECT_EQ(sm.ActiveScene()->name(), "one") << "the load waits for the end of the frame";
  Frames(1);
  EXPECT_EQ(sm.ActiveScene()->name(), "two");
  EXPECT_FALSE(a) << "objects of the old scene are destroyed";
  EXPECT_TRUE(kept) << "objects kept across loads survive";
}

TEST_F(SceneLifecycleTest, DisablingAComponentStopsItsCallbacksOnly) {
  GameObject* go = GameObject::Create("x");
  auto* a = AddRecorder(go, "a");
  AddRecorder(go, "b");
  Frames(1);
  events.clear();
  a->SetEnabled(false);
  Frames(1);
  // b sits on the same object and keeps running, so disabling acts on the component and not on its
  // object.
  EXPECT_EQ(events, (std::vector<std::string>{"a.disable", "b.update", "b.late"}));
}

}  // namespace

namespace {

// Names may repeat among the roots, so where two share one, the test also compares pointers.
std::vector<std::string> RootNames(engine::Scene* scene) {
  std::vector<std::string> names;
  for (GameObject* root : scene->RootObjects()) names.push_back(root->name);
  return names;
}

TEST_F(SceneLifecycleTest, TheRootsFollowReparentingAndStayInCreationOrder) {
  engine::Scene* scene = SceneManager::Get().ActiveScene();
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* c = GameObject::Create("c", b->transform());
  GameObject* d = GameObject::Create("d");
  using Names = std::vector<std::string>;
  EXPECT_EQ(RootNames(scene), (Names{"a", "b", "d"})) << "a child made under its parent is no root";
  a->transform()->SetParent(d->transform());
  EXPECT_EQ(RootNames(scene), (Names{"b", "d"}));
  EXPECT_EQ(scene->FindRoot("a"), nullptr) << "a child is not found as a root";
  // c is released before a and was never a root until now, yet the list comes back as a, b, c, d:
  // the place follows creation, not the moment of becoming a root.
  c->transform()->SetParent(nullptr);
  a->transform()->SetParent(nullptr);
  EXPECT_EQ(RootNames(scene), (Names{"a", "b", "c", "d"})) << "back among the roots in creation order";
  EXPECT_EQ(scene->FindRoot("c"), c);
  GameObject* copy = GameObject::Instantiate(b);
  EXPECT_EQ(RootNames(scene), (Names{"a", "b", "c", "d", "b"})) << "a copy is the newest root";
  GameObject::DontDestroyOnLoad(c);
  EXPECT_EQ(RootNames(scene), (Names{"a", "b", "d", "b"}));
  EXPECT_EQ(RootNames(SceneManager::Get().PersistentScene()), (Names{"c"})) << "it moved to the persistent scene";
  // This one waits for the end of the frame while DestroyImmediate below acts at once. After the
  // frame the single "b" left is the copy, and FindRoot must give that one, not the destroyed
  // original of the same name.
  GameObject::Destroy(b);
  a->transform()->SetParent(d->transform());
  GameObject::DestroyImmediate(d);  // takes a with it
  Frames(1);
  EXPECT_EQ(RootNames(scene), (Names{"b"}));
  EXPECT_EQ(scene->FindRoot("b"), copy) << "the copy is the one left";
}

}  // namespace
