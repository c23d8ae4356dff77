/*
 * Checks that one call to engine::PaintAhead prepares what the next picture needs: the painted
 * sprites a draw list names, the glyphs of its text items, and the glyphs of active TextLabel
 * components in the scene. The effect is observed from outside, through a counter raised by a
 * sprite's paint callback and through the version number of a font atlas. Sprite registry and
 * atlases are reached through static calls and outlast a test, so the tests use different
 * characters and sprite names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/PaintAhead.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

namespace {

using engine::DrawItem2D;
using engine::Font;
using engine::FontLibrary;
using engine::SpriteRegistry;

class PaintAheadTest : public ::testing::Test, public enginetest::SceneFixture {
 protected:
  void SetUp() override {
    std::string error;
    // A skip in SetUp also keeps the test body from running, so InAtlas can count on a loaded
    // font.
    if (!FontLibrary::Load(error)) GTEST_SKIP() << "no font here: " << error;
  }
  static int PaintedSprite(const std::string& name, int& paints) {
    // The callback holds `paints` by reference, so the counter has to live for as long as the
    // sprite may still be painted.
    return SpriteRegistry::RegisterPainted(name, 2, 2, [&paints] {
      ++paints;
      return std::vector<uint8_t>(2 * 2 * 4, 255);
    });
  }
  static DrawItem2D Item(DrawItem2D::Kind kind, float alpha) {
    DrawItem2D item;
    item.kind = kind;
    item.color.a = alpha;
    return item;
  }
  // Whether every character of `text` is in the face's atlas already (none gets added).
  static bool InAtlas(bool bold, const std::string& text) {
    // GetGlyph adds an absent character itself, so a false answer also puts the text into the
    // atlas, and asking again gives true. Ask about a text once, after the call under test.
    Font* font = FontLibrary::Get(bold);
    const uint64_t before = font->atlasVersion();
    for (const uint32_t c : engine::DecodeUtf8(text)) font->GetGlyph(c);
    return font->atlasVersion() == before;
  }
};

TEST_F(PaintAheadTest, PaintsTheSpritesAndGlyphsThePictureShows) {
  int shownPaints = 0, hiddenPaints = 0;
  engine::DrawList2D list;
  DrawItem2D shown = Item(DrawItem2D::Kind::Sprite, 1);
  shown.spriteId = PaintedSprite("paint-ahead-shown", shownPaints);
  DrawItem2D hidden = Item(DrawItem2D::Kind::Sprite, 0);  // fully transparent: the UI pass skips it
  hidden.spriteId = PaintedSprite("paint-ahead-hidden", hiddenPaints);
  DrawItem2D text = Item(DrawItem2D::Kind::Text, 1);
  text.text = "\u03a9\u03a8";  // characters no other test lays out
  text.bold = false;
  list.items = {shown, hidden, text};
  // A third character is used on purpose: asking about the text's own two here would add them, and
  // the later check would pass without PaintAhead.
  ASSERT_FALSE(InAtlas(false, "\u0398")) << "a new character is added on first use";

  engine::PaintAhead(list);

  EXPECT_EQ(shownPaints, 1);
  EXPECT_TRUE(SpriteRegistry::IsPainted(shown.spriteId));
  EXPECT_EQ(hiddenPaints, 0) << "a picture not shown yet is painted when it shows";
  EXPECT_TRUE(InAtlas(false, text.text)) << "the text's glyphs are in the atlas before the frame draws";
  engine::PaintAhead(list);
  EXPECT_EQ(shownPaints, 1) << "a picture is painted once";
}

TEST_F(PaintAheadTest, AddsTheGlyphsOfVisibleTextLabels) {
  engine::GameObject* go = engine::GameObject::Create("label");
  go->AddComponent<engine::TextLabel>("\u03a6\u03a3");  // bold, like the runners' names
  engine::GameObject* off = engine::GameObject::Create("hidden label");
  off->AddComponent<engine::TextLabel>("\u03a0\u039e");
  off->SetActive(false);

  // With an empty draw list, the scene's labels are the one source of text left.
  engine::PaintAhead({});

  EXPECT_TRUE(InAtlas(true, "\u03a6\u03a3"));
  EXPECT_FALSE(InAtlas(true, "\u03a0\u039e")) << "a label not shown is left for when it shows";
}

}  // namespace
