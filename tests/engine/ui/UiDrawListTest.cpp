/*
 * Checks the flat list of 2D items the UI system produces from the canvas hierarchy: their order,
 * pixel positions, scaled sizes and looks. Tests of static scenes build a list directly, with no
 * frame in between. Tests of pressing and steering feed the pointer, run a frame and read the list
 * that frame produced. Items are picked by index, so the order in which a test creates its
 * elements is part of what it expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"

namespace {

using engine::DrawItem2D;
using engine::DrawList2D;
using engine::GameObject;
using engine::Input;
using engine::UiMaterial;
using engine::UiRect;

class UiDrawListTest : public ::testing::Test, public enginetest::UiFixture {
 protected:
  // Builds from the scene as it stands, so a change to a material, the screen size or an active
  // flag shows up without running a frame.
  static DrawList2D Build() {
    DrawList2D list;
    engine::UiSystem::BuildDrawList(list);
    return list;
  }
  // What each item shows: "rect", "sprite" or its text.
  static std::vector<std::string> Contents(const DrawList2D& list) {
    std::vector<std::string> out;
    // Whatever is neither text nor a sprite is reported as "rect", so a new item kind would pass
    // for a rect here until it gets a name of its own.
    for (const auto& item : list.items)
      out.push_back(item.kind == DrawItem2D::Kind::Text ? item.text
                                                        : item.kind == DrawItem2D::Kind::Sprite ? "sprite" : "rect");
    return out;
  }
};

TEST_F(UiDrawListTest, ActiveElementsDrawInHierarchyOrderParentsFirst) {
  GameObject* canvas = engine::CreateUiCanvas("ui");
  GameObject* screen = engine::CreateUiElement("start", canvas->transform());
  engine::AddUiImage(screen, {0.1f, 0.1f, 0.2f, 1});
  engine::CreateUiButton("start.start", screen->transform(), {0.5f, 0.5f}, {400, 200}, {0, 0}, {0, 1, 0, 1}, "START");
  engine::CreateUiLabel("start.title", screen->transform(), {0.5f, 0}, {800, 100}, {0, 200}, "FLOOD", 80);
  GameObject* hidden = engine::CreateUiElement("popup", canvas->transform());
  engine::AddUiImage(hidden, {0, 0, 0, 1});
  hidden->SetActive(false);
  GameObject* sprite = engine::CreateUiElement("coin", canvas->transform(), {0, 0}, {64, 64});
  engine::AddUiImage(sprite, {1, 1, 1, 1})->spriteId = 3;

  const DrawList2D list = Build();
  // The walk goes depth first: the screen, its first child the button, the button's label, then
  // the second child, the title. Only after that whole branch comes the screen's sibling, the
  // coin.
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"rect", "rect", "START", "FLOOD", "sprite"}))
      << "the screen first, then the button with its label over it, then the title; the inactive popup not at all";
  // Stops the test on a wrong count, since the lines below index the items unchecked.
  ASSERT_EQ(list.items.size(), 5u);
  EXPECT_EQ(list.items[4].spriteId, 3) << "a sprite image names its sprite";
  const DrawItem2D& button = list.items[1];
  // The button's centre is (540, 960) and half its size is (200, 100), giving (340, 860) and (740,
  // 1060).
  EXPECT_EQ(button.min, glm::vec2(340, 860)) << "the button is drawn where it is laid out";
  EXPECT_EQ(button.max, glm::vec2(740, 1060)) << "the button is drawn where it is laid out";
  EXPECT_EQ(list.items[0].min, glm::vec2(0)) << "the stretched screen covers the canvas";
  EXPECT_EQ(list.items[0].max, glm::vec2(1080, 1920)) << "the stretched screen covers the canvas";
}

TEST_F(UiDrawListTest, SizesFollowTheCanvasScale) {
  GameObject* canvas = engine::CreateUiCanvas("ui");
  engine::UiLabel* label = engine::CreateUiLabel("l", canvas->transform(), {0.5f, 0.5f}, {400, 100}, {0, 0}, "7", 60);
  // The image joins the object that already carries the label, and the items follow that order: 0
  // is the text and 1 is the rect.
  engine::AddUiImage(label->gameObject(), {1, 0, 0, 1}, 20);
  engine::Screen::width = 540;  // half the reference size: scale 0.5
  engine::Screen::height = 960;
  const DrawList2D list = Build();
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_FLOAT_EQ(list.items[0].fontSize, 30) << "a 60-unit font is 30 pixels at scale 0.5";
  EXPECT_FLOAT_EQ(list.items[1].cornerRadius, 10) << "a 20-unit corner radius is 10 pixels at scale 0.5";
  // In canvas units the corner is (540 - 200, 960 - 50) = (340, 910); times 0.5 that is (170,
  // 455).
  EXPECT_EQ(list.items[1].min, glm::vec2(170, 455)) << "the rect is scaled with the canvas";
}

TEST_F(UiDrawListTest, GrayscaleMaterialAndBackToTheDefaultLook) {
  GameObject* canvas = engine::CreateUiCanvas("ui");
  engine::UiButton* buy = engine::CreateUiButton("hatPopup.buyCoin", canvas->transform(), {0.5f, 0.5f}, {300, 120},
                                                 {0, 0}, {1, 0.8f, 0, 1}, "500");
  auto* image = buy->gameObject()->GetComponent<engine::UiImage>();
  auto* label = buy->gameObject()->GetComponentInChildren<engine::UiLabel>();
  // The button's background and its label are separate graphics, so each needs the material set
  // and later cleared.
  image->SetMaterial(UiMaterial::Grayscale());
  label->SetMaterial(UiMaterial::Grayscale());
  DrawList2D list = Build();
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_TRUE(list.items[0].grayscale && list.items[1].grayscale) << "both graphics draw desaturated";
  image->SetMaterial(nullptr);
  label->SetMaterial(nullptr);
  list = Build();
  EXPECT_FALSE(list.items[0].grayscale || list.items[1].grayscale) << "no material restores the default look";
}

TEST_F(UiDrawListTest, PressedButtonIsDarkenedUntilReleased) {
  GameObject* canvas = engine::CreateUiCanvas("ui");
  const glm::vec4 green(0, 1, 0, 1);
  engine::CreateUiButton("b", canvas->transform(), {0.5f, 0.5f}, {400, 200}, {0, 0}, green);
  Input::FeedPointerDown({540, 960});
  Frames(1);
  // Copied rather than referenced, because the frames that follow produce a new list.
  const DrawItem2D pressed = engine::UiSystem::DrawList().items.at(0);
  EXPECT_LT(pressed.color.g, green.g) << "the frame's draw list shows the pressed button darker";
  EXPECT_EQ(pressed.color.a, 1) << "pressing darkens without fading";
  // The pointer is still down, but (100, 100) lies outside the button, which spans 340 to 740
  // across and 860 to 1060 down.
  Input::FeedPointerMove({100, 100});
  Frames(1);
  EXPECT_EQ(engine::UiSystem::DrawList().items.at(0).color, green) << "dragged off the button, it looks normal";
  Input::FeedPointerMove({540, 960});
  Input::FeedPointerUp({540, 960});
  Frames(1);
  EXPECT_EQ(engine::UiSystem::DrawList().items.at(0).color, green) << "released, the button looks normal again";
}

TEST_F(UiDrawListTest, JoystickRingAndKnobShowWhileItSteers) {
  GameObject* canvas = engine::CreateUiCanvas("ui");
  // The hud sits at the top edge, far from the press at (500, 1000), so the press is free to start
  // the joystick.
  engine::AddUiImage(engine::CreateUiElement("hud", canvas->transform(), {0.5f, 0}, {200, 50}), {1, 1, 1, 1});
  Input::FeedPointerDown({500, 1000});
  // The drag is 300 pixels down while the radius is 100, so the knob is held at 1000 + 100 = 1100.
  Input::FeedPointerMove({500, 1300});
  Frames(1);
  const auto& items = engine::UiSystem::DrawList().items;
  ASSERT_EQ(items.size(), 3u) << "the hud, then the joystick's ring and knob on top";
  // One radius left and up of the press: 500 - 100 = 400 and 1000 - 100 = 900.
  EXPECT_EQ(items[1].min, glm::vec2(400, 900)) << "the ring is centred where the press started, one radius wide";
  EXPECT_FLOAT_EQ(items[1].cornerRadius, 100) << "the ring is round";
  EXPECT_EQ((items[2].min + items[2].max) * 0.5f, glm::vec2(500, 1100)) << "the knob stops at the ring's edge";
  Input::FeedPointerUp({500, 1300});
  // The list is fetched again after this frame rather than through the earlier reference.
  Frames(1);
  EXPECT_EQ(engine::UiSystem::DrawList().items.size(), 1u) << "released, the joystick disappears";
}

TEST_F(UiDrawListTest, InactiveOrDisabledCanvasDrawsNothing) {
  GameObject* canvas = engine::CreateUiCanvas("ui");
  engine::AddUiImage(engine::CreateUiElement("bg", canvas->transform()), {1, 1, 1, 1});
  // Two separate switches are tested: the active flag of the object here, and the enabled flag of
  // its Canvas component below.
  canvas->SetActive(false);
  EXPECT_TRUE(Build().items.empty()) << "an inactive canvas draws nothing";
  canvas->SetActive(true);
  canvas->GetComponent<engine::Canvas>()->SetEnabled(false);
  EXPECT_TRUE(Build().items.empty()) << "a disabled canvas draws nothing";
  canvas->GetComponent<engine::Canvas>()->SetEnabled(true);
  // Finding the image again proves that the empty lists came from the switches and not from an
  // empty scene.
  EXPECT_EQ(Build().items.size(), 1u) << "enabled again, it draws";
}

}  // namespace
