/*
 * Checks how one steering direction is worked out from a pointer drag, keys, a gamepad stick or a
 * scripted value. Tests feed raw input, step a frame and then read the joystick, which turns the
 * input into a vector of length 1 at most with y pointing up. The joystick is a single shared
 * object, so settings changed by a test last beyond it unless they are put back. Where several
 * sources are active at once, the tests pin down which one wins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"

namespace {

using engine::Input;
using engine::Joystick;
using engine::Key;

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::Reset();
    engine::Screen::Reset();
    Input::Reset();
    Input::SetPointerHandler(nullptr);
    // A fixed radius keeps the expected values simple: a drag of 50 pixels gives 0.5.
    joystick().radius = 100;
    joystick().enabled = true;
  }
  void TearDown() override {
    Input::Reset();
    Input::SetPointerHandler(nullptr);
    // Zero hands the size back to the rule that derives it from the screen, since the object lives
    // on after the test.
    joystick().radius = 0;
  }
  static Joystick& joystick() { return Joystick::Main(); }
  static void NextFrame() {
    engine::Time::BeginFrame(1.0f / 60);
    Input::BeginFrame();
  }
};

// Compares with a small tolerance, because dividing by a length leaves rounding errors that an
// exact comparison would reject.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

struct DragCase {
  glm::vec2 drag;      // screen pixels, y down
  glm::vec2 expected;  // steering, y up
  const char* what;
};

TEST_F(JoystickTest, DirectionIsTheDragOverTheRadiusCappedAtOne) {
  // The capped case in numbers: (300, 400) is 500 long, five times the radius, so it shrinks to
  // (0.6, 0.8). Screen y points down and steering y up, which turns the result into (0.6, -0.8).
  const DragCase cases[] = {
      {{50, 0}, {0.5f, 0}, "half the radius to the right"},
      {{0, -100}, {0, 1}, "a full radius up the screen steers +y"},
      {{0, 30}, {0, -0.3f}, "down the screen steers -y"},
      {{300, 400}, {0.6f, -0.8f}, "a drag past the radius is capped at length 1, keeping its direction"},
      {{0, 0}, {0, 0}, "a press without a drag steers nothing"},
  };
  const glm::vec2 start(400, 300);
  for (const auto& c : cases) {
    // Press and move go into the same frame, so the joystick must take the press position as its
    // centre before it applies the move.
    Input::FeedPointerDown(start);
    Input::FeedPointerMove(start + c.drag);
    NextFrame();
    EXPECT_TRUE(joystick().isActive()) << c.what << ": a press on the game area grabs the joystick";
    EXPECT_EQ(joystick().center(), start) << c.what << ": the joystick appears where the press started";
    ExpectNear(joystick().direction(), c.expected, c.what);
    EXPECT_LE(glm::length(joystick().knob() - start), 100.0f + 1e-3f) << c.what << ": the knob stays inside the ring";
    // Ends the press, so the next case starts with a joystick that has to be grabbed afresh.
    Input::FeedPointerUp(start + c.drag);
    NextFrame();
    EXPECT_FALSE(joystick().isActive()) << c.what << ": released, the joystick goes away";
    EXPECT_EQ(joystick().direction(), glm::vec2(0)) << c.what << ": released, the direction is (0, 0)";
  }
}

TEST_F(JoystickTest, RadiusFollowsTheShorterScreenSideByDefault) {
  // A radius of zero switches to the fraction of the shorter side. Both orientations have 1080 as
  // that side, so each gives 1080 * 0.1 = 108.
  joystick().radius = 0;
  joystick().radiusFraction = 0.1f;
  engine::Screen::width = 1080;
  engine::Screen::height = 1920;
  EXPECT_FLOAT_EQ(joystick().radiusPixels(), 108) << "portrait: a tenth of the width";
  engine::Screen::width = 1920;
  engine::Screen::height = 1080;
  EXPECT_FLOAT_EQ(joystick().radiusPixels(), 108) << "landscape: a tenth of the height";
  // Set again by hand, because the teardown resets the radius but not this fraction.
  joystick().radiusFraction = 0.12f;
}

TEST_F(JoystickTest, KeysSteerTheSameDirection) {
  struct KeyCase {
    std::vector<Key> keys;
    glm::vec2 expected;
    const char* what;
  };
  // One over the square root of two: W and D add up to (1, 1), which is about 1.414 long and gets
  // scaled down to length 1.
  const float d = 0.70710678f;
  const KeyCase cases[] = {
      {{Key::W}, {0, 1}, "W is up"},
      {{Key::UpArrow}, {0, 1}, "the up arrow is up"},
      {{Key::A}, {-1, 0}, "A is left"},
      {{Key::RightArrow}, {1, 0}, "the right arrow is right"},
      {{Key::S}, {0, -1}, "S is down"},
      {{Key::W, Key::D}, {d, d}, "W and D together steer diagonally at length 1"},
      {{Key::A, Key::D}, {0, 0}, "opposite keys cancel"},
  };
  for (const auto& c : cases) {
    for (Key k : c.keys) Input::FeedKeyDown(k);
    NextFrame();
    ExpectNear(joystick().direction(), c.expected, c.what);
    // Lets go of every key of this case, since held keys carry over and would mix into the next
    // direction.
    for (Key k : c.keys) Input::FeedKeyUp(k);
    NextFrame();
    EXPECT_EQ(joystick().direction(), glm::vec2(0)) << c.what << ": released keys steer nothing";
  }
}

// Sources are added one after the other and none is released, so each check shows the newcomer
// winning over inputs that are still active.
TEST_F(JoystickTest, FingerBeatsKeysAndKeysBeatTheStick) {
  Input::FeedGamepadStick({-1, 0});
  NextFrame();
  ExpectNear(joystick().direction(), {-1, 0}, "the stick alone steers");
  Input::FeedKeyDown(Key::W);
  NextFrame();
  ExpectNear(joystick().direction(), {0, 1}, "keys take over from the stick");
  Input::FeedPointerDown({100, 100});
  Input::FeedPointerMove({150, 100});
  NextFrame();
  // The drag is 50 pixels on a radius of 100. W is still held, yet it adds nothing to y, so the
  // sources replace each other and are not summed.
  ExpectNear(joystick().direction(), {0.5f, 0}, "a finger on the game area takes over from the keys");
}

TEST_F(JoystickTest, StickHasADeadZone) {
  joystick().stickDeadZone = 0.2f;
  Input::FeedGamepadStick({0.15f, 0});
  NextFrame();
  EXPECT_EQ(joystick().direction(), glm::vec2(0)) << "a resting stick's small drift does not steer";
  // What lies beyond the dead zone is stretched over the full range: (0.6 - 0.2) / (1 - 0.2) =
  // 0.5. Steering thus starts from 0 at the edge of the zone, without a jump.
  Input::FeedGamepadStick({0.6f, 0});
  NextFrame();
  ExpectNear(joystick().direction(), {0.5f, 0}, "travel past the dead zone is rescaled to 0..1");
  // Both axes at full travel make a vector about 1.414 long, which has to be cut back to 1.
  Input::FeedGamepadStick({1, 1});
  NextFrame();
  EXPECT_NEAR(glm::length(joystick().direction()), 1.0f, 1e-5f) << "a corner of the stick still gives at most 1";
}

TEST_F(JoystickTest, PressTakenByTheUiDoesNotGrabTheJoystick) {
  // The UI takes presses on the left half of the screen.
  Input::SetPointerHandler([](const engine::PointerEvent& e) { return e.position.x < 500; });
  Input::FeedPointerDown({100, 100});
  Input::FeedPointerMove({200, 100});
  NextFrame();
  EXPECT_FALSE(joystick().isActive()) << "a press on a UI widget is the widget's, not the joystick's";
  EXPECT_TRUE(Input::PointerEvents().front().overUi) << "the press is marked as taken by the UI";
  // The claimed press has to end before a new one can start. Both land in one frame, so this also
  // relies on events being handled in order.
  Input::FeedPointerUp({200, 100});
  Input::FeedPointerDown({700, 100});
  Input::FeedPointerMove({750, 100});
  NextFrame();
  EXPECT_TRUE(joystick().isActive()) << "a press on the game area grabs it";
  ExpectNear(joystick().direction(), {0.5f, 0}, "and steers");
  // The point is 300 pixels left of the press at 700, three times the radius, so the direction is
  // capped at -1. A press here would belong to the UI, but ownership is settled at the press and
  // holds for the whole drag.
  Input::FeedPointerMove({400, 100});  // dragging over the UI keeps steering
  NextFrame();
  ExpectNear(joystick().direction(), {-1, 0}, "a drag that crosses the UI keeps steering the joystick");
}

TEST_F(JoystickTest, ScriptedDirectionOverridesEverythingUntilCleared) {
  // The vector is 5 long and becomes (0.6, 0.8). It is already in steering terms, so y is not
  // flipped as it is for a drag.
  joystick().SetScriptedDirection(glm::vec2(3, 4));
  // Held throughout, so once the script is cleared there is a known direction to fall back to.
  Input::FeedKeyDown(Key::A);
  NextFrame();
  ExpectNear(joystick().direction(), {0.6f, 0.8f}, "a scripted direction wins and is capped at length 1");
  joystick().SetScriptedDirection(std::nullopt);
  NextFrame();
  ExpectNear(joystick().direction(), {-1, 0}, "cleared, the held key steers again");
}

TEST_F(JoystickTest, DisabledJoystickReadsZeroAndIgnoresPresses) {
  joystick().enabled = false;
  Input::FeedPointerDown({10, 10});
  Input::FeedPointerMove({60, 10});
  // A key is held along with the drag, so the zero direction shows that disabling silences the
  // keys as well as the pointer.
  Input::FeedKeyDown(Key::D);
  NextFrame();
  EXPECT_FALSE(joystick().isActive()) << "a disabled joystick is not grabbed";
  EXPECT_EQ(joystick().direction(), glm::vec2(0)) << "a disabled joystick steers nothing";
  // Other code sharing this object would otherwise find it switched off.
  joystick().enabled = true;
}

TEST_F(JoystickTest, OnlyThePrimaryButtonGrabsIt) {
  // Button 0 is the primary one, so 1 stands for any other tracked button that must leave the
  // joystick alone.
  Input::FeedPointerDown({10, 10}, 1);
  NextFrame();
  EXPECT_FALSE(joystick().isActive()) << "a right-button press does not grab the joystick";
}

}  // namespace
