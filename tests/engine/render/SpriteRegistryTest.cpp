/*
 * Checks how the sprite registry puts off painting and how RGBA images are halved for mip levels.
 * Registering a painted sprite gives an id at once; the painter runs inside the first Get on that
 * id, and later calls reuse the stored pixels. Update can displace a painter that is still
 * pending. The halving check is a table of input and expected bytes that needs no registered
 * sprite.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/GlTextures.h"
#include "engine/render/Sprite.h"

namespace {

using engine::SpriteRegistry;

TEST(SpriteRegistryTest, APaintedSpriteIsPaintedOnceWhenFirstNeeded) {
  int paints = 0;
  // The painter owes width * height * 4 bytes, here 2 * 1 * 4 = 8. It refers to a local counter,
  // so it must have run before this test returns.
  const int id = SpriteRegistry::RegisterPainted("lazy-red", 2, 1, [&paints] {
    ++paints;
    return std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255};
  });
  ASSERT_GE(id, 0);
  EXPECT_EQ(SpriteRegistry::Find("lazy-red"), id) << "the name is known at once";
  EXPECT_FALSE(SpriteRegistry::IsPainted(id));
  EXPECT_EQ(paints, 0) << "nothing is painted until the sprite is needed";
  const engine::Sprite* s = SpriteRegistry::Get(id);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
  SpriteRegistry::Get(id);
  EXPECT_EQ(paints, 1) << "painted once";
  EXPECT_TRUE(SpriteRegistry::IsPainted(id));
}

TEST(SpriteRegistryTest, APainterOfTheWrongSizeLeavesAClearImageAndUpdateReplacesAPendingOne) {
  // Three bytes arrive where 2 * 2 * 4 = 16 are due, so Get yields 16 zeros instead.
  const int wrong = SpriteRegistry::RegisterPainted("lazy-wrong", 2, 2, [] { return std::vector<uint8_t>(3, 255); });
  ASSERT_GE(wrong, 0);
  EXPECT_EQ(SpriteRegistry::Get(wrong)->rgba, std::vector<uint8_t>(16, 0)) << "a clear 2x2 image, not a crash";

  bool painted = false;
  const int replaced = SpriteRegistry::RegisterPainted("lazy-replaced", 1, 1, [&painted] {
    painted = true;
    return std::vector<uint8_t>(4, 1);
  });
  // Update comes before any Get, while the painter is still pending; 9 against the painter's 1
  // shows whose pixels were kept.
  ASSERT_TRUE(SpriteRegistry::Update(replaced, 1, 1, std::vector<uint8_t>(4, 9)));
  EXPECT_EQ(SpriteRegistry::Get(replaced)->rgba, std::vector<uint8_t>(4, 9)) << "the update's pixels stay";
  EXPECT_FALSE(painted) << "the pending picture was dropped";
  EXPECT_EQ(SpriteRegistry::RegisterPainted("no-painter", 1, 1, nullptr), -1);
}

// The sprites' mip levels are made on the CPU: each level halves the size (never below 1)
// and averages the texels under each new one, channel by channel, alpha too.
TEST(SpriteMipLevelsTest, EachLevelHalvesTheSizeAndAveragesTheTexelsUnderIt) {
  // Means round to nearest: 255 / 4 = 63.75 gives 64, and 765 / 4 = 191.25 gives 191. In the 3x3
  // case the odd last column and row are left out, so red is (40 + 80 + 40 + 80) / 4 = 60.
  const struct {
    const char* what;
    int width, height;
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"2x2 to one mean texel (rounded)", 2, 2,
       {0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255},
       {64, 64, 64, 191}},
      {"4x2: two texels, each from its own 2x2 block", 4, 2,
       {10, 10, 10, 10, 30, 30, 30, 30, 200, 200, 200, 200, 200, 200, 200, 200,
        10, 10, 10, 10, 30, 30, 30, 30, 100, 100, 100, 100, 100, 100, 100, 100},
       {20, 20, 20, 20, 150, 150, 150, 150}},
      {"a row 2x1 keeps its one row", 2, 1, {0, 100, 200, 255, 100, 100, 100, 255}, {50, 100, 150, 255}},
      {"a column 1x2 keeps its one column", 1, 2, {0, 0, 0, 0, 255, 255, 255, 255}, {128, 128, 128, 128}},
      {"3x3 to 1x1 from the top-left 2x2", 3, 3,
       {40, 0, 0, 255, 80, 0, 0, 255, 255, 255, 255, 255,
        40, 0, 0, 255, 80, 0, 0, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
       {60, 0, 0, 255}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::HalveRgba(c.rgba.data(), c.width, c.height), c.expected) << c.what;
}

}  // namespace
