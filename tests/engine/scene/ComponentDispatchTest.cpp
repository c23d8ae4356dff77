/*
 * Checks which frame callbacks the runtime calls on components of different classes, in what
 * order, and how a component lookup treats base classes and interfaces. The recording classes
 * append "<name>.<phase>" to one shared list, which the dispatch tests compare with an expected
 * sequence after running whole frames. The lookup test uses classes without callbacks and compares
 * pointers and counts instead. The list outlives a test, so it is emptied before each one, and
 * again inside a test when just the next frame matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"

using engine::GameObject;

namespace {

// Kept outside the components so that copies made by Instantiate record here too, without holding
// a pointer to the fixture.
std::vector<std::string> calls;

// Classes that override some frame callbacks: the runtime calls exactly those.
class FixedOnly : public engine::Cloneable<FixedOnly> {
 public:
  void FixedUpdate() override { calls.push_back(name + ".fixed"); }
  std::string name;
};
class UpdateOnly : public engine::Cloneable<UpdateOnly> {
 public:
  void Update() override { calls.push_back(name + ".update"); }
  std::string name;
};
class LateOnly : public engine::Cloneable<LateOnly> {
 public:
  void LateUpdate() override { calls.push_back(name + ".late"); }
  std::string name;
};
// Overrides nothing itself: gets its base's Update.
class InheritsUpdate : public engine::Cloneable<InheritsUpdate, UpdateOnly> {};
// All three, copied by a hand-written Clone (the runtime learns its class when attached).
class HandCopied : public engine::Component {
 public:
  void FixedUpdate() override { calls.push_back(name + ".fixed"); }
  void Update() override { calls.push_back(name + ".update"); }
  void LateUpdate() override { calls.push_back(name + ".late"); }
  // The copy constructor carries the name along, so a copy records under the same name as its
  // original.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HandCopied>(*this); }
  std::string name;
};

// An interface some components also implement.
class Pingable {
 public:
  virtual ~Pingable() = default;
  virtual std::string Ping() const = 0;
};
class Plain : public engine::Cloneable<Plain> {};
// Pingable is no component class, so a lookup by it has to cross from the component side of the
// object to its Pingable part, which may lie at another address.
class PingingPlain : public engine::Cloneable<PingingPlain, Plain>, public Pingable {
 public:
  std::string Ping() const override { return "pong"; }
};

class ComponentDispatchTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  void SetUp() override { calls.clear(); }
  // One frame of exactly one fixed step.
  static void OneStep() { engine::Loop::RunFrame(engine::Time::fixedDeltaTime); }
};

template <class T>
T* Add(GameObject* go, const std::string& name) {
  T* c = go->AddComponent<T>();
  c->name = name;
  return c;
}

TEST_F(ComponentDispatchTest, EachClassGetsTheFrameCallbacksItOverridesAndCopiesToo) {
  GameObject* go = GameObject::Create("go");
  Add<FixedOnly>(go, "f");
  Add<UpdateOnly>(go, "u");
  Add<LateOnly>(go, "l");
  Add<InheritsUpdate>(go, "i");
  Add<HandCopied>(go, "h");
  OneStep();
  // Entries are grouped by phase, not by component: "h" overrides all three callbacks and comes
  // last in each group because it was attached last.
  const std::vector<std::string> expected{"f.fixed", "h.fixed", "u.update", "i.update", "h.update", "l.late", "h.late"};
  EXPECT_EQ(calls, expected) << "fixed step, then update, then late update, each in creation order";

  calls.clear();
  GameObject* copy = GameObject::Instantiate(go);
  // The original is silenced because its copies carry the same names; with both active, the
  // entries would appear twice and the same expected list could not be reused.
  go->SetActive(false);
  OneStep();  // the copies start
  EXPECT_EQ(calls, expected) << "a copy gets the same callbacks as its original";
  ASSERT_NE(copy->GetComponent<HandCopied>(), nullptr) << "a hand-copied component is found by its class";
  EXPECT_EQ(copy->GetComponent<UpdateOnly>()->name, "u") << "the first UpdateOnly, not the derived one after it";
}

TEST_F(ComponentDispatchTest, AnExecutionOrderSetBeforeStartHoldsInEveryPhase) {
  GameObject* go = GameObject::Create("go");
  auto* first = Add<HandCopied>(go, "a");
  auto* second = Add<HandCopied>(go, "b");
  // Creation order alone would give a before b; -5 against 5 has to turn that round in all three
  // phases.
  second->executionOrder = -5;  // set after it was attached: applies when it starts
  first->executionOrder = 5;
  OneStep();
  const std::vector<std::string> expected{"b.fixed", "a.fixed", "b.update", "a.update", "b.late", "a.late"};
  EXPECT_EQ(calls, expected);
  calls.clear();
  second->SetEnabled(false);
  GameObject::Destroy(first);
  OneStep();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.fixed", "a.update", "a.late"}))
      << "a disabled component is skipped; a destroyed one still runs in its frame";
  calls.clear();
  // b is still disabled and a was removed at the end of the last frame, so nothing is left to
  // record.
  OneStep();
  EXPECT_TRUE(calls.empty()) << "and is gone the frame after";
}

TEST_F(ComponentDispatchTest, LookupsFindBaseClassesAndInterfacesButNotUnrelatedClasses) {
  GameObject* plain = GameObject::Create("plain");
  plain->AddComponent<Plain>();
  GameObject* pinging = GameObject::Create("pinging");
  // Attached before the plain one, so it is the first match for Plain; the pointer comparison in
  // the table relies on that.
  auto* both = pinging->AddComponent<PingingPlain>();
  pinging->AddComponent<Plain>();

  struct Case {
    const char* what;
    bool found;
    bool expected;
  };
  // Asked twice each, in an order that mixes the classes, so a remembered answer for one
  // class cannot leak into another's.
  for (int round = 0; round < 2; ++round) {
    // The lookups run while this table is being filled, from top to bottom, so round 1 repeats
    // them after round 0 has asked for each type.
    const Case cases[] = {
        {"an interface on a class without it", plain->GetComponent<Pingable>() != nullptr, false},
        {"an interface on a class with it", pinging->GetComponent<Pingable>() != nullptr, true},
        {"a base class through a derived one", pinging->GetComponent<Plain>() == both, true},
        {"a derived class on a base-only object", plain->GetComponent<PingingPlain>() != nullptr, false},
        {"an unrelated class", plain->GetComponent<UpdateOnly>() != nullptr, false},
        {"the transform", plain->GetComponent<engine::Transform>() == plain->transform(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what << " (round " << round << ")";
  }
  EXPECT_EQ(pinging->GetComponent<Pingable>()->Ping(), "pong") << "the interface part is the right object";
  EXPECT_EQ(pinging->GetComponents<Plain>().size(), 2u) << "both: the derived one and the plain one";
  GameObject::Destroy(both);
  EXPECT_EQ(pinging->GetComponents<Plain>().size(), 2u) << "until the end of the frame";
  // The removal happens in this frame and leaves the separately attached Plain, so the count goes
  // from 2 to 1.
  engine::Loop::RunFrame(1.0f / 60);
  EXPECT_EQ(pinging->GetComponent<Pingable>(), nullptr) << "a destroyed component is not found";
  EXPECT_EQ(pinging->GetComponents<Plain>().size(), 1u);
}

}  // namespace
