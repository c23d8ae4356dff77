/*
 * Checks UTF-8 decoding, the measuring and layout of text, the glyph atlas and the search for font
 * files. The layout tests each load their own font and are skipped where it is not installed,
 * while decoding needs no font. Measuring text is enough to put its glyphs into the font's atlas,
 * so even a size query changes the font's state. The library test changes static search settings,
 * so it saves them first and puts them back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Font.h"

using engine::Font;
using engine::FontLibrary;
using engine::TextAlign;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FontLayoutTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the bodies can use font_ without a null
  // check.
  void SetUp() override {
    std::string error;
    font_ = Font::Load(kDejaVu, error);
    if (!font_) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed: " << error;
  }
  // Loaded anew for each test, so glyphs that one test adds do not affect the atlas version seen
  // by another.
  std::unique_ptr<Font> font_;
};

TEST(FontUtf8Test, DecodesCodePointsAndReplacesBrokenBytes) {
  struct Case {
    std::string text;
    std::vector<uint32_t> expected;
  };
  // The literals split before b and A because a hex escape takes in every hex digit that follows,
  // and both letters are hex digits. In the last case E2 asks for two more bytes but gets only 82,
  // so each of the two becomes 0xFFFD and A is still read as itself.
  const Case cases[] = {
      {"AZ", {'A', 'Z'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},           // été
      {"\xE2\x82\xAC", {0x20AC}},                         // euro sign
      {"\xF0\x9F\x98\x80", {0x1F600}},                    // four-byte emoji
      {"a\xFF" "b", {'a', 0xFFFD, 'b'}},                  // invalid lead byte
      {"\xC3", {0xFFFD}},                                 // cut short at the end
      {"\xE2\x82" "A", {0xFFFD, 0xFFFD, 'A'}},            // broken sequence resynchronises
  };
  for (const auto& c : cases) EXPECT_EQ(engine::DecodeUtf8(c.text), c.expected) << "decoding \"" << c.text << "\"";
}

TEST_F(FontLayoutTest, WidthGrowsWithTextAndSizeAndLinesStack) {
  const glm::vec2 one = font_->MeasureText("A", 20), two = font_->MeasureText("AA", 20);
  EXPECT_GT(one.x, 5) << "a letter should have width";
  EXPECT_NEAR(two.x, 2 * one.x, 1.0f) << "two letters should be about twice as wide";
  EXPECT_NEAR(font_->MeasureText("A", 40).x, 2 * one.x, 0.5f) << "double the size should double the width";
  const glm::vec2 lines = font_->MeasureText("AA\nA", 20);
  // Height is counted in whole line heights, not from the extent of the letters.
  EXPECT_NEAR(lines.y, 2 * font_->LineHeight(20), 1e-3f) << "two lines should be two line heights tall";
  EXPECT_NEAR(lines.x, two.x, 1e-3f) << "the block should be as wide as its widest line";
  EXPECT_EQ(font_->LayoutText("A B", 20, TextAlign::Left).quads.size(), 2u) << "a blank should take room but no quad";
}

TEST_F(FontLayoutTest, LinesAlignWithinTheWidestLine) {
  const std::string text = "WWWW\nI";
  const float width = font_->MeasureText(text, 30).x;
  const float iWidth = font_->MeasureText("I", 30).x;
  struct Case {
    TextAlign align;
    float expectedStart;  // of the second line's pen
  };
  for (const Case& c : {Case{TextAlign::Left, 0}, Case{TextAlign::Center, (width - iWidth) / 2},
                        Case{TextAlign::Right, width - iWidth}}) {
    const auto layout = font_->LayoutText(text, 30, c.align);
    ASSERT_EQ(layout.quads.size(), 5u) << "five visible glyphs";
    const Font::Quad i = layout.quads.back();
    // A glyph's quad need not begin exactly at the pen. Subtracting the position of the same
    // letter laid out alone cancels that offset and leaves the start of the line.
    const Font::Quad iAlone = font_->LayoutText("I", 30, TextAlign::Left).quads.at(0);
    EXPECT_NEAR(i.min.x - iAlone.min.x, c.expectedStart, 0.5f) << "the short line should start where its alignment puts it";
    // y grows downwards here; the 1 allows a slight overlap between the quads.
    EXPECT_GT(i.min.y, layout.quads[0].max.y - 1) << "the second line should lie below the first";
  }
}

TEST_F(FontLayoutTest, GlyphsAreAddedToTheAtlasOnFirstUse) {
  const uint64_t before = font_->atlasVersion();
  font_->MeasureText("Q", 24);
  const uint64_t afterQ = font_->atlasVersion();
  EXPECT_GT(afterQ, before) << "a new glyph should change the atlas";
  // Twice the letter at twice the size: glyphs are stored once and scaled, so neither may change
  // the version.
  font_->MeasureText("QQ", 48);
  EXPECT_EQ(font_->atlasVersion(), afterQ) << "a known glyph should not be added again, at any size";
  const Font::Glyph& q = font_->GetGlyph('Q');
  ASSERT_TRUE(q.inAtlas) << "Q should be in the atlas";
  // The distance field is brighter than the edge value inside the glyph somewhere.
  int inside = 0;
  // The uv corner is a fraction of the atlas. Times kAtlasSize it gives the texel to start from,
  // in a square atlas stored row by row.
  const int x0 = static_cast<int>(q.uvMin.x * Font::kAtlasSize), y0 = static_cast<int>(q.uvMin.y * Font::kAtlasSize);
  for (int y = 0; y < q.size.y; ++y)
    for (int x = 0; x < q.size.x; ++x) inside += font_->atlas()[(y0 + y) * Font::kAtlasSize + x0 + x] > 128;
  EXPECT_GT(inside, 50) << "the glyph's field should hold its inside";
  EXPECT_FALSE(font_->GetGlyph(' ').inAtlas) << "a blank needs no bitmap";
}

TEST(FontLibraryTest, MissingFontNamesWhereItLookedAndHowToPointToOne) {
  const auto savedFolders = FontLibrary::systemFolders;
  const auto savedOverride = FontLibrary::overridePath;
  // A font left loaded by an earlier test would make the check for null below fail.
  FontLibrary::Unload();
  const auto empty = std::filesystem::temp_directory_path() / "floodtower-no-fonts";
  std::filesystem::create_directories(empty);
  // With only an empty folder to search, the outcome does not depend on the fonts installed on the
  // machine.
  FontLibrary::systemFolders = {empty.string()};
  FontLibrary::overridePath = (empty / "missing.ttf").string();
  // The variable can name a font as well, and one set in the environment could let the load
  // succeed.
  unsetenv("FLOODTOWER_FONT");
  engine::LogCapture log;
  std::string error;
  EXPECT_FALSE(FontLibrary::Load(error)) << "no font anywhere should fail";
  EXPECT_NE(error.find("no font file"), std::string::npos) << error;
  EXPECT_NE(error.find(empty.string()), std::string::npos) << "the message should say where it looked: " << error;
  EXPECT_NE(error.find("FLOODTOWER_FONT"), std::string::npos) << "the message should say how to point to a font: " << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "the message should be one line";
  EXPECT_TRUE(log.Contains("missing.ttf")) << "a font the user named but that is absent should be reported";
  EXPECT_EQ(FontLibrary::Get(true), nullptr) << "nothing should be loaded";

  // A font named by the option is used for both faces.
  FontLibrary::overridePath = kDejaVu;
  // The folder list still holds only the empty folder, so both faces have to come from the
  // override path. Where the font is not installed, this part is passed over without failing.
  if (std::filesystem::exists(kDejaVu)) {
    EXPECT_TRUE(FontLibrary::Load(error)) << error;
    ASSERT_NE(FontLibrary::Get(false), nullptr);
    EXPECT_EQ(FontLibrary::Get(false)->path(), kDejaVu) << "the named font should serve as the regular face";
    EXPECT_EQ(FontLibrary::Get(true)->path(), kDejaVu) << "the named font should serve as the bold face";
  }
  // Drops the faces loaded under the test's settings, so that they do not outlive the settings
  // restored below.
  FontLibrary::Unload();
  FontLibrary::systemFolders = savedFolders;
  FontLibrary::overridePath = savedOverride;
}

}  // namespace
