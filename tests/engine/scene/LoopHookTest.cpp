#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestSupport.h"

namespace enginetest {
namespace {

using engine::Loop;
using engine::LoopPhase;

// Hooks at the end of the frame, where no engine module has work of its own; every hook a
// test adds is removed again when the test ends.
class LoopHookTest : public ::testing::Test, public SceneFixture {
 protected:
  ~LoopHookTest() override {
    for (const int id : ids) Loop::RemoveHook(id);
  }
  int Add(const std::string& name, int order, std::function<void()> also = {}) {
    const int id = Loop::AddHook(
        LoopPhase::EndOfFrame,
        [this, name, also] {
          ran.push_back(name);
          if (also) also();
        },
        order);
    ids.push_back(id);
    return id;
  }
  // The hooks that ran in one frame, in order.
  std::vector<std::string> Frame() {
    ran.clear();
    Frames(1);
    return ran;
  }

  std::vector<std::string> ran;
  std::vector<int> ids;
};

using Names = std::vector<std::string>;

TEST_F(LoopHookTest, HooksRunByOrderThenByRegistration) {
  Add("b", 5);
  Add("a", -5);
  Add("c", 5);
  EXPECT_EQ(Frame(), (Names{"a", "b", "c"}));
}

TEST_F(LoopHookTest, AHookAddedDuringItsPhaseStartsNextFrameAndDisturbsNoOther) {
  // Cases: the new hook sorts before the running one, between it and the next, and last.
  struct Case {
    int newOrder;
    Names nextFrame;
  } cases[] = {{-10, {"new", "first", "second"}}, {15, {"first", "new", "second"}}, {30, {"first", "second", "new"}}};
  for (const Case& c : cases) {
    for (const int id : ids) Loop::RemoveHook(id);
    ids.clear();
    bool added = false;
    Add("first", 10, [&] {
      if (added) return;
      added = true;
      Add("new", c.newOrder);
    });
    Add("second", 20);
    EXPECT_EQ(Frame(), (Names{"first", "second"})) << "order " << c.newOrder << ": each hook once, the new one not yet";
    EXPECT_EQ(Frame(), c.nextFrame) << "order " << c.newOrder << ": the new hook at its place from the next frame";
  }
}

TEST_F(LoopHookTest, AHookRemovedDuringItsPhaseDoesNotRunAndTheOthersStillDo) {
  int second = 0;
  int self = 0;
  Add("first", 1, [&] { Loop::RemoveHook(second); });
  self = Add("self", 2, [&] { Loop::RemoveHook(self); });
  second = Add("second", 3);
  Add("last", 4);
  EXPECT_EQ(Frame(), (Names{"first", "self", "last"})) << "the removed hook is skipped, nothing else is";
  EXPECT_EQ(Frame(), (Names{"first", "last"})) << "a hook that removed itself is gone";
}

}  // namespace
}  // namespace enginetest
