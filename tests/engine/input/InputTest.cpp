/*
 * Checks how fed events and raw SDL events turn into the answers Input gives for a frame. Feeds
 * wait in a queue; stepping a frame advances the clock and then turns the queue into held keys, up
 * and down edges, and an ordered list of pointer events. A test therefore feeds first, steps, and
 * queries last. Input, Time and Screen are static state shared by the tests, so the fixture resets
 * them before each one. The SDL events are built by hand and passed straight in, without a window.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace {

using engine::Input;
using engine::Key;
using engine::PointerPhase;

// A fresh input state and clock per test; NextFrame advances the game clock like the loop.
class InputTest : public ::testing::Test {
 protected:
  // The pointer handler is cleared too, as one left over from another test could claim presses
  // meant for this one.
  void SetUp() override {
    engine::Time::Reset();
    engine::Screen::Reset();
    Input::Reset();
    Input::SetPointerHandler(nullptr);
  }
  // Restoring Screen matters after a test that changes the pixel scale, which would otherwise
  // distort pointer positions elsewhere.
  void TearDown() override {
    Input::Reset();
    engine::Screen::Reset();
  }
  // The clock steps before the queue is taken, so the events are counted to the new frame. Feeds
  // made after this call wait for the next one.
  static void NextFrame() {
    engine::Time::BeginFrame(1.0f / 60);
    Input::BeginFrame();
  }
};

// The braces zero the whole event first, so fields not set here have a defined value when Input
// reads them.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The position is in window coordinates, which Input multiplies by the pixel scale.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST_F(InputTest, KeyDownLastsOneFrameWhileTheKeyStaysHeldUntilReleased) {
  // Opens a frame before the feed, so there is a current frame in which the key must not show yet.
  NextFrame();
  Input::FeedKeyDown(Key::G);
  EXPECT_FALSE(Input::GetKeyDown(Key::G)) << "a fed key belongs to the coming frame, not the current one";
  NextFrame();
  EXPECT_TRUE(Input::GetKeyDown(Key::G)) << "the key went down this frame";
  EXPECT_TRUE(Input::GetKey(Key::G)) << "the key is held";
  EXPECT_FALSE(Input::GetKeyDown(Key::P)) << "other keys are untouched";
  NextFrame();
  EXPECT_FALSE(Input::GetKeyDown(Key::G)) << "key-down is true only in the frame of the press";
  EXPECT_TRUE(Input::GetKey(Key::G)) << "a held key stays held";
  Input::FeedKeyUp(Key::G);
  NextFrame();
  EXPECT_TRUE(Input::GetKeyUp(Key::G)) << "the key went up this frame";
  EXPECT_FALSE(Input::GetKey(Key::G)) << "a released key is not held";
}

// The edges are kept apart from the held state. Looking only at the state at the end of the frame
// would miss a quick press altogether.
TEST_F(InputTest, PressAndReleaseInOneFrameAreBothSeen) {
  Input::FeedKeyPress(Key::Alpha1);
  Input::FeedTap({30, 40});
  NextFrame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Alpha1)) << "a key pressed and released within one frame still went down";
  EXPECT_FALSE(Input::GetKey(Key::Alpha1)) << "and is no longer held at the end of the frame";
  EXPECT_TRUE(Input::GetPointerDown()) << "the tap's press is seen";
  EXPECT_TRUE(Input::GetPointerUp()) << "the tap's release is seen";
  EXPECT_FALSE(Input::GetPointer()) << "the pointer is up after the tap";
  const auto& events = Input::PointerEvents();
  ASSERT_EQ(events.size(), 2u) << "press and release are kept in order";
  EXPECT_EQ(events[0].phase, PointerPhase::Down);
  EXPECT_EQ(events[1].phase, PointerPhase::Up);
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(30, 40)) << "the pointer stays where it was released";
}

TEST_F(InputTest, SdlEventsBecomeKeysAndPointerInScreenPixels) {
  engine::Screen::pixelScale = 2;  // a high-DPI window: SDL reports window coordinates
  Input::HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_F11));
  Input::HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_KP_9));
  // With a pixel scale of 2, the window position (10, 20) becomes (20, 40) on the screen.
  Input::HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
  NextFrame();
  EXPECT_TRUE(Input::GetKeyDown(Key::F11)) << "F11 arrives from SDL";
  EXPECT_TRUE(Input::GetKeyDown(Key::Alpha9)) << "keypad digits read as the digit keys";
  EXPECT_TRUE(Input::GetPointerDown(0)) << "the left button is the primary pointer button";
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(20, 40)) << "window coordinates are scaled to drawable pixels";

  // No key-up was sent in between, so the key is still held and this event differs from a real
  // press only by its repeat flag.
  Input::HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_F11, /*repeat=*/true));
  NextFrame();
  EXPECT_FALSE(Input::GetKeyDown(Key::F11)) << "keyboard auto-repeat is not a new press";
  EXPECT_TRUE(Input::GetKey(Key::F11)) << "the key is still held";
}

TEST_F(InputTest, LosingFocusReleasesEverythingHeld) {
  Input::FeedKeyDown(Key::W);
  Input::FeedPointerDown({5, 5});
  NextFrame();
  // No key-up or button-up is fed here. The focus event alone has to produce both releases.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Input::HandleEvent(focus);
  NextFrame();
  EXPECT_FALSE(Input::GetKey(Key::W)) << "a key held when the window lost focus must not stay stuck";
  EXPECT_TRUE(Input::GetKeyUp(Key::W)) << "the release is reported";
  EXPECT_FALSE(Input::GetPointer()) << "the press ends too";
  EXPECT_TRUE(Input::GetPointerUp()) << "with a release event";
}

TEST_F(InputTest, ScheduledFeedsRunOnTheirFrame) {
  std::vector<int> framesWithKey;
  // The delay counts from the coming frame as 0, so a delay of 2 skips the frames 0 and 1. The
  // press includes its own release, which is why just one frame is collected.
  Input::Schedule(2, [] { Input::FeedKeyPress(Key::P); });
  for (int frame = 0; frame < 4; ++frame) {
    NextFrame();
    if (Input::GetKeyDown(Key::P)) framesWithKey.push_back(frame);
  }
  EXPECT_EQ(framesWithKey, (std::vector<int>{2})) << "a feed scheduled two frames ahead of the coming frame lands on the third";
}

TEST_F(InputTest, DragMovesOneStepPerFrame) {
  // Each step covers 90 / 3 = 30 pixels. The press at 0 and the first move fall into the same
  // frame, so the first reading is already 30, and the fourth frame has no step left.
  Input::FeedDrag({0, 0}, {90, 0}, 3);
  std::vector<float> xs;
  for (int frame = 0; frame < 4; ++frame) {
    NextFrame();
    xs.push_back(Input::pointerPosition().x);
  }
  EXPECT_EQ(xs, (std::vector<float>{30, 60, 90, 90})) << "the drag reaches its end in three equal steps";
  EXPECT_TRUE(Input::GetPointer()) << "the pointer stays down after a drag until released";
}

TEST_F(InputTest, QueriesBeginTheFrameThemselvesOncePerFrame) {
  Input::FeedKeyPress(Key::Space);
  engine::Time::BeginFrame(1.0f / 60);  // no explicit Input::BeginFrame
  EXPECT_TRUE(Input::GetKeyDown(Key::Space)) << "a query turns the queue into the frame's input";
  // Were the queue taken again on the second query, the new and empty input would wipe out the
  // press.
  EXPECT_TRUE(Input::GetKeyDown(Key::Space)) << "asking twice in a frame gives the same answer";
}

struct KeyNameCase {
  const char* name;
  Key key;
};

TEST_F(InputTest, KeyNamesReadBack) {
  // Covers what a plain name table would miss: names in other letter case, a bare digit, Enter as
  // a second name for Return, and unknown or empty names.
  const KeyNameCase cases[] = {
      {"F11", Key::F11}, {"f11", Key::F11}, {"1", Key::Alpha1}, {"Alpha9", Key::Alpha9},
      {"G", Key::G},     {"up", Key::UpArrow}, {"Enter", Key::Return}, {"LeftAlt", Key::LeftAlt},
      {"nokey", Key::Unknown}, {"", Key::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::KeyFromName(c.name), c.key) << "name \"" << c.name << "\"";
  // Goes through the whole key range, so a key added without a name that reads back fails here.
  for (int k = 1; k < engine::kKeyCount; ++k) {
    const Key key = static_cast<Key>(k);
    EXPECT_EQ(engine::KeyFromName(engine::KeyName(key)), key) << "the name of key " << k << " reads back";
  }
}

// The feeds go in together, and the empty event list proves that neither the untracked button nor
// the release without a press left an event behind.
TEST_F(InputTest, UnknownKeysAndButtonsAreIgnored) {
  Input::FeedKeyDown(Key::Unknown);
  Input::FeedPointerDown({1, 1}, 7);
  Input::FeedPointerUp({1, 1});  // no press to end
  NextFrame();
  EXPECT_FALSE(Input::GetKey(Key::Unknown)) << "the unknown key is never held";
  EXPECT_TRUE(Input::PointerEvents().empty()) << "a press of a button we do not track and a stray release change nothing";
}

}  // namespace
