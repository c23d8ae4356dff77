/*
 * Checks which button, if any, receives a tap when widgets overlap, hide, cover each other or sit
 * on different canvases. The pointer is fed by hand, a frame handles the queued input, and button
 * callbacks append widget names to a shared list that the tests compare and clear between steps.
 * The canvas matches the screen at 1080 x 1920, so layout units and pointer pixels agree. The last
 * test checks that a press goes either to a widget or to the joystick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::UiButton;
using engine::UiImage;
using engine::UiRect;

// A canvas on which every button tap is written into `taps` by widget name.
class UiTapTest : public ::testing::Test, public enginetest::UiFixture {
 protected:
  // Without an emitter, taps are observed through the onClick callbacks alone, and no ECS world is
  // needed.
  void SetUp() override { canvas = engine::CreateUiCanvas("ui", {1080, 1920}, /*withEmitter=*/false); }

  // A button whose top-left corner is `min` (canvas units = pixels here).
  UiButton* Button(const std::string& name, glm::vec2 min, glm::vec2 size, GameObject* parent = nullptr) {
    UiButton* b = engine::CreateUiButton(name, (parent ? parent : canvas)->transform(), {0, 0}, size, min,
                                         {0.2f, 0.6f, 1, 1});
    // Elements are created with a centre pivot; moving it to the corner makes the given position
    // the top-left corner.
    b->gameObject()->GetComponent<UiRect>()->pivot = {0, 0};
    // The name is captured by value because the callback outlives this call, while the parameter
    // is only a reference.
    b->onClick.push_back([this, name] { taps.push_back(name); });
    return b;
  }
  // A plain image (no button) covering `min` .. `min + size`.
  UiImage* Cover(const std::string& name, glm::vec2 min, glm::vec2 size) {
    GameObject* go = engine::CreateUiElement(name, canvas->transform(), {0, 0}, size, min);
    go->GetComponent<UiRect>()->pivot = {0, 0};
    return engine::AddUiImage(go, {0, 0, 0, 0.5f});
  }

  GameObject* canvas = nullptr;
  std::vector<std::string> taps;
};

TEST_F(UiTapTest, LaterSiblingOnTopTakesTheTap) {
  Button("a", {100, 100}, {400, 200});
  Button("b", {300, 100}, {400, 200});
  // Button a spans x from 100 to 500 and b from 300 to 700, so 400 lies on both, while 150 in the
  // next tap lies on a alone.
  TapFrame({400, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"b"})) << "where the buttons overlap the later sibling is on top and alone gets the tap";
  taps.clear();
  TapFrame({150, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"a"})) << "the uncovered part of the lower button still takes taps";
  taps.clear();
  TapFrame({800, 800});
  EXPECT_TRUE(taps.empty()) << "a tap next to every button reaches none";
}

TEST_F(UiTapTest, InactiveWidgetsNeitherTakeNorBlockTaps) {
  UiButton* a = Button("a", {100, 100}, {400, 200});
  UiButton* b = Button("b", {100, 100}, {400, 200});
  b->gameObject()->SetActive(false);
  TapFrame({200, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"a"})) << "an inactive button on top lets the tap through to the one below";
  taps.clear();
  a->gameObject()->SetActive(false);
  TapFrame({200, 200});
  EXPECT_TRUE(taps.empty()) << "a tap on inactive buttons reaches nothing";
  taps.clear();
  GameObject* screen = engine::CreateUiElement("screen", canvas->transform());
  Button("c", {100, 100}, {400, 200}, screen);
  // Only the parent is switched off; c keeps its own active flag, so this tests the state
  // inherited through the hierarchy.
  screen->SetActive(false);
  TapFrame({200, 200});
  EXPECT_TRUE(taps.empty()) << "a button under an inactive screen is inactive in the hierarchy";
}

TEST_F(UiTapTest, CoveredWidgetGetsNothing) {
  Button("a", {100, 100}, {400, 200});
  // The image is kept so that the steps below can change its raycast and enabled flags one at a
  // time.
  UiImage* popupBackground = Cover("popup", {0, 0}, {1080, 1920});
  TapFrame({200, 200});
  EXPECT_TRUE(taps.empty()) << "a popup's background over the button keeps the tap from it";
  popupBackground->raycastTarget = false;
  TapFrame({200, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"a"})) << "a graphic that is not a raycast target lets taps through";
  taps.clear();
  // Made a raycast target again, so that being disabled is the only reason left for the tap to get
  // through.
  popupBackground->raycastTarget = true;
  popupBackground->SetEnabled(false);
  TapFrame({200, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"a"})) << "a disabled graphic neither draws nor blocks";
}

TEST_F(UiTapTest, TapFiresOnReleaseOverTheSameButton) {
  Button("a", {100, 100}, {400, 200});
  Button("b", {600, 100}, {400, 200});
  // The point (200, 200) is on a, which ends at x = 500, and the release at (700, 200) is on b,
  // which starts at 600.
  Input::FeedPointerDown({200, 200});
  Frames(1);
  EXPECT_TRUE(taps.empty()) << "a press alone is not a tap";
  Input::FeedPointerUp({700, 200});
  Frames(1);
  EXPECT_TRUE(taps.empty()) << "a press on one button released over another taps neither";

  Input::FeedPointerDown({200, 200});
  Input::FeedPointerMove({900, 900});
  // This frame handles the pointer while it is off the button, so the press has to survive a frame
  // spent outside.
  Frames(1);
  Input::FeedPointerMove({250, 150});
  Input::FeedPointerUp({250, 150});
  Frames(1);
  EXPECT_EQ(taps, (std::vector<std::string>{"a"})) << "dragging off and back onto the pressed button still taps it on release";
  taps.clear();

  // The press lands on bare canvas, below both buttons, and is followed by the release within one
  // frame; where the press began still decides.
  Input::FeedPointerDown({900, 900});
  Input::FeedPointerUp({200, 200});
  Frames(1);
  EXPECT_TRUE(taps.empty()) << "a release over a button whose press started elsewhere is no tap";
}

TEST_F(UiTapTest, ButtonHiddenWhilePressedIsNotTapped) {
  UiButton* a = Button("a", {100, 100}, {400, 200});
  Input::FeedPointerDown({200, 200});
  // The press needs a frame of its own, so that it is registered on the button before the button
  // is hidden.
  Frames(1);
  a->gameObject()->SetActive(false);
  Input::FeedPointerUp({200, 200});
  Frames(1);
  EXPECT_TRUE(taps.empty()) << "a button hidden between press and release gets no tap";
}

TEST_F(UiTapTest, TapOnAChildGraphicReachesItsButton) {
  UiButton* a = Button("a", {100, 100}, {400, 200});
  // The button's centre is (300, 200), so the 50 x 50 icon covers that point and is the topmost
  // graphic under the tap.
  GameObject* icon = engine::CreateUiElement("icon", a->transform(), {0.5f, 0.5f}, {50, 50});
  engine::AddUiImage(icon, {1, 1, 1, 1});
  TapFrame({300, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"a"})) << "the icon on the button passes the tap up to the button";
}

TEST_F(UiTapTest, NonInteractableButtonIgnoresTapsButStillCoversWhatIsBelow) {
  Button("a", {100, 100}, {400, 200});
  UiButton* b = Button("b", {100, 100}, {400, 200});
  // Both buttons share the same rectangle, so a tap that passed through b would show up as "a".
  b->interactable = false;
  TapFrame({200, 200});
  EXPECT_TRUE(taps.empty()) << "a non-interactable button does not fire and does not pass the tap below";
}

TEST_F(UiTapTest, CanvasesStackBySortOrderThenHierarchy) {
  Button("first", {100, 100}, {400, 200});
  GameObject* overlay = engine::CreateUiCanvas("overlay", {1080, 1920}, false);
  GameObject* b = engine::CreateUiElement("later", overlay->transform(), {0, 0}, {400, 200}, {100, 100});
  b->GetComponent<UiRect>()->pivot = {0, 0};
  // The image gives the second canvas's button a graphic for the tap to hit, in the same rectangle
  // as the first button.
  engine::AddUiImage(b, {1, 1, 1, 1});
  b->AddComponent<UiButton>()->onClick.push_back([this] { taps.push_back("later"); });
  TapFrame({200, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"later"})) << "with equal sort orders the later canvas in the hierarchy is on top";
  taps.clear();
  // The order is changed on a live canvas and takes effect with the next tap, although the
  // hierarchy stays as it was.
  canvas->GetComponent<engine::Canvas>()->sortOrder = 10;
  TapFrame({200, 200});
  EXPECT_EQ(taps, (std::vector<std::string>{"first"})) << "a higher sort order puts the first canvas on top";
}

TEST_F(UiTapTest, PressOnAWidgetDoesNotGrabTheJoystick) {
  Button("a", {100, 100}, {400, 200});
  Input::FeedPointerDown({200, 200});
  Input::FeedPointerMove({300, 200});
  Frames(1);
  EXPECT_FALSE(engine::Joystick::Main().isActive()) << "a press on a button is the button's";
  // The first press must be released before a new one can begin. The release, press and move are
  // then handled in that order within one frame, and (500, 1000) is well below the button.
  Input::FeedPointerUp({300, 200});
  Input::FeedPointerDown({500, 1000});
  Input::FeedPointerMove({550, 1000});
  Frames(1);
  EXPECT_TRUE(engine::Joystick::Main().isActive()) << "a press on the game area grabs the joystick";
  // The drag is 50 pixels right and the joystick radius is 100, so the direction is 50 / 100 =
  // 0.5.
  EXPECT_NEAR(engine::Joystick::Main().direction().x, 0.5f, 1e-5f) << "and steers by the drag over the radius";
}

}  // namespace
