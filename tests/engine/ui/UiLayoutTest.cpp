/*
 * Checks the arithmetic that turns anchors, pivot, position and size into rectangles, first on
 * bare rects and then through whole canvases. A rect is laid out in its parent in canvas units,
 * local scale is applied about the pivot, and the canvas factor converts the result to screen
 * pixels. The y axis points down, so min is the top-left corner. Canvas tests set a screen size
 * override and read rects straight away, without running a frame.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace {

using engine::Canvas;
using engine::GameObject;
using engine::Rect2D;
using engine::UiRect;

// Compares edge by edge, so a failure names the side that is off. Both rects must be in the same
// units, canvas or screen.
void ExpectRect(const Rect2D& actual, const Rect2D& expected, const std::string& what, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.min.x, expected.min.x, tolerance) << what << " (left)";
  EXPECT_NEAR(actual.min.y, expected.min.y, tolerance) << what << " (top)";
  EXPECT_NEAR(actual.max.x, expected.max.x, tolerance) << what << " (right)";
  EXPECT_NEAR(actual.max.y, expected.max.y, tolerance) << what << " (bottom)";
}

class UiLayoutTest : public ::testing::Test, public enginetest::UiFixture {};

// The tables fill this by position, so reordering the fields would silently change the meaning of
// the cases.
struct LayoutCase {
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect2D expected;
  const char* what;
};

TEST_F(UiLayoutTest, AnchorsAndPivotPlaceTheRectInItsParent) {
  const Rect2D parent{{0, 0}, {1000, 500}};
  // The size is the anchor span times the parent size plus sizeDelta; the pivot point is the
  // anchor position plus anchoredPosition. For the strip, the width is 1000 - 100 = 900 and the
  // height 0 + 80 = 80. Its pivot point is (500, 250), so it runs from (50, 210) to (950, 290).
  const LayoutCase cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{450, 225}, {550, 275}},
       "pinned at the centre by its centre"},
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{10, 20}, {110, 70}},
       "pinned top-left by its top-left corner, moved right and down"},
      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {{890, 440}, {990, 490}},
       "pinned bottom-right by its bottom-right corner, moved in"},
      {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {400, 150}, {{300, 250}, {700, 400}},
       "a bottom-centre button standing 100 above the bottom edge"},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1000, 500}}, "stretched over the parent"},
      {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-100, 80}, {{50, 210}, {950, 290}},
       "a horizontal strip stretched with 50 insets, fixed height"},
      {{0.25f, 0}, {0.75f, 1}, {0, 0}, {5, 0}, {0, -20}, {{255, 0}, {755, 480}},
       "stretched over the middle half, pivot top-left, shorter by 20 at the bottom"},
  };
  for (const auto& c : cases) {
    // A bare rect with no object is enough, since LayoutIn is handed the parent rectangle.
    UiRect r;
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.anchoredPosition;
    r.sizeDelta = c.sizeDelta;
    ExpectRect(r.LayoutIn(parent), c.expected, c.what);
  }
}

TEST_F(UiLayoutTest, StretchWithInsetsKeepsTheInsetsWhateverThePivot) {
  const Rect2D parent{{100, 100}, {600, 400}};
  for (glm::vec2 pivot : {glm::vec2(0.5f), glm::vec2(0), glm::vec2(1, 0.25f)}) {
    UiRect r;
    r.pivot = pivot;
    // The pivot is set first because the same insets need a different position for each pivot. The
    // width here is 500 - 10 - 30 = 460; a pivot at the left edge sits 10 inside the parent, one
    // at the right edge 30 inside.
    r.Stretch({10, 20}, {30, 40});
    ExpectRect(r.LayoutIn(parent), {{110, 120}, {570, 360}}, "insets 10/20 at the top-left and 30/40 at the bottom-right");
  }
}

struct ScaleCase {
  glm::vec2 screen;
  Canvas::ScaleMode mode;
  float match;
  float expectedScale;
  const char* what;
};

TEST_F(UiLayoutTest, CanvasScalesTheReferenceResolutionToTheScreen) {
  // For 1280 x 720 the ratios are 1280 / 1080 = 1.185 and 720 / 1920 = 0.375. Match 0 takes the
  // first and match 1 the second; 0.5 takes their geometric mean, the square root of 0.444, which
  // is 2/3. Expand takes the smaller ratio, so the reference area fits in both directions.
  const ScaleCase cases[] = {
      {{1080, 1920}, Canvas::ScaleMode::MatchWidthOrHeight, 0.5f, 1.0f, "the reference screen itself"},
      {{540, 960}, Canvas::ScaleMode::MatchWidthOrHeight, 0.5f, 0.5f, "a smaller screen of the same aspect"},
      {{1280, 720}, Canvas::ScaleMode::MatchWidthOrHeight, 0.0f, 1280.0f / 1080, "landscape, matching the width"},
      {{1280, 720}, Canvas::ScaleMode::MatchWidthOrHeight, 1.0f, 720.0f / 1920, "landscape, matching the height"},
      {{1280, 720}, Canvas::ScaleMode::MatchWidthOrHeight, 0.5f, 2.0f / 3, "landscape, half way in log space"},
      {{1280, 720}, Canvas::ScaleMode::Expand, 0.5f, 720.0f / 1920, "landscape, the whole reference fits"},
      {{1080, 2400}, Canvas::ScaleMode::Expand, 0.5f, 1.0f, "a tall phone, the whole reference fits"},
  };
  for (const auto& c : cases) {
    GameObject* go = GameObject::Create("canvas");
    auto* canvas = go->AddComponent<Canvas>();
    canvas->referenceResolution = {1080, 1920};
    canvas->scaleMode = c.mode;
    canvas->matchWidthOrHeight = c.match;
    canvas->screenSizeOverride = c.screen;
    EXPECT_NEAR(canvas->scaleFactor(), c.expectedScale, 1e-4f) << c.what;
    // At scale 2/3 the canvas must be 1920 units wide, because 1920 x 2/3 gives the 1280 pixels of
    // the screen.
    EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), c.screen.x, 1e-2f) << c.what << ": the canvas covers the screen";
    // Each case starts from a fresh canvas, so no setting carries over to the next.
    GameObject::DestroyImmediate(go);
  }
}

TEST_F(UiLayoutTest, OneLayoutServesPortraitAndLandscape) {
  GameObject* root = engine::CreateUiCanvas("ui");
  auto* canvas = root->GetComponent<Canvas>();
  GameObject* button = engine::CreateUiElement("start.start", root->transform(), {0.5f, 1}, {400, 150}, {0, -100});
  // With the pivot on the bottom edge, the offset of -100 is the gap below the button: its bottom
  // is at 1920 - 100 = 1820 and its top at 1820 - 150 = 1670.
  button->GetComponent<UiRect>()->pivot = {0.5f, 1};
  GameObject* banner = engine::CreateUiElement("banner", root->transform());
  // The banner starts out stretched both ways. Pulling anchorMax.y to 0 ties it to the top edge
  // while its width still follows the parent; sizeDelta.y then is its height, and the pivot at y =
  // 0 makes it hang downwards.
  banner->GetComponent<UiRect>()->anchorMax = {1, 0};
  banner->GetComponent<UiRect>()->sizeDelta = {0, 200};
  banner->GetComponent<UiRect>()->pivot = {0.5f, 0};

  canvas->screenSizeOverride = {1080, 1920};
  ExpectRect(button->GetComponent<UiRect>()->screenRect(), {{340, 1670}, {740, 1820}},
             "portrait: the button sits bottom-centre at its reference size");
  ExpectRect(banner->GetComponent<UiRect>()->screenRect(), {{0, 0}, {1080, 200}}, "portrait: the banner spans the top");

  canvas->screenSizeOverride = {1280, 720};  // scale 2/3: the canvas is 1920 x 1080 units
  const float k = 2.0f / 3;
  // The canvas is now 1920 x 1080 units: the middle is 960, so x runs from 760 to 1160, and the
  // bottom is 1080 - 100 = 980.
  ExpectRect(button->GetComponent<UiRect>()->canvasRect(), {{760, 830}, {1160, 980}},
             "landscape: in canvas units the button keeps its size and its distance from the bottom");
  ExpectRect(button->GetComponent<UiRect>()->screenRect(), {{760 * k, 830 * k}, {1160 * k, 980 * k}},
             "landscape: on screen everything is scaled by the canvas factor");
  ExpectRect(banner->GetComponent<UiRect>()->screenRect(), {{0, 0}, {1280, 200 * k}},
             "landscape: the stretched banner still spans the whole width");
}

TEST_F(UiLayoutTest, LocalScaleShrinksAnElementAndItsChildrenAboutItsPivot) {
  GameObject* root = engine::CreateUiCanvas("ui");
  GameObject* popup = engine::CreateUiElement("popup", root->transform(), {0.5f, 0.5f}, {400, 400});
  GameObject* close = engine::CreateUiElement("popup.close", popup->transform(), {1, 0}, {100, 100});
  // Points move halfway towards the popup's pivot at (540, 960). The close button's unscaled left
  // edge at 690 becomes 540 + 150 x 0.5 = 615, and its top at 710 becomes 960 - 250 x 0.5 = 835.
  popup->transform()->SetLocalScale({0.5f, 0.5f, 1});
  // The popup is 400 x 400 about the centre (540, 960); half of it is 200 x 200.
  ExpectRect(popup->GetComponent<UiRect>()->canvasRect(), {{440, 860}, {640, 1060}}, "the popup shrinks about its centre");
  // Unscaled, the close button's centre is the popup's top-right corner (740, 760), 100 wide.
  ExpectRect(close->GetComponent<UiRect>()->canvasRect(), {{615, 835}, {665, 885}},
             "the child shrinks with the popup and stays at its top-right corner");
}

TEST_F(UiLayoutTest, CanvasPositionReadsAndMovesThePivot) {
  GameObject* root = engine::CreateUiCanvas("ui");
  GameObject* panel = engine::CreateUiElement("panel", root->transform(), {0, 0}, {500, 500}, {300, 300});
  // The panel doubles about its pivot (300, 300). The coin's unscaled centre is (60, 60), so it
  // shows at 300 - 240 x 2 = -180 on both axes.
  panel->transform()->SetLocalScale({2, 2, 1});
  GameObject* coin = engine::CreateUiElement("coin", panel->transform(), {0, 0}, {40, 40}, {10, 10});
  auto* rect = coin->GetComponent<UiRect>();
  const glm::vec2 before = rect->canvasPosition();
  EXPECT_NEAR(before.x, rect->canvasRect().center().x, 1e-3f) << "the pivot of a centred element is its centre";
  // Under the doubled panel the move has to be halved: from -180 to 900 is 1080 canvas units, but
  // 540 in the coin's own anchoredPosition, which goes from 10 to 550.
  rect->SetCanvasPosition({900, 1200});
  EXPECT_NEAR(rect->canvasPosition().x, 900, 1e-3f) << "the pivot lands where asked, through the parent's scale";
  EXPECT_NEAR(rect->canvasPosition().y, 1200, 1e-3f) << "the pivot lands where asked, through the parent's scale";
  EXPECT_NEAR(rect->canvasRect().size().x, 80, 1e-3f) << "moving does not resize: 40 units under a parent scaled 2";
}

}  // namespace
