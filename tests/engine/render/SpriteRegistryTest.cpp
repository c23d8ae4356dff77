#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/Sprite.h"

namespace {

using engine::SpriteRegistry;

TEST(SpriteRegistryTest, APaintedSpriteIsPaintedOnceWhenFirstNeeded) {
  int paints = 0;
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
  const int wrong = SpriteRegistry::RegisterPainted("lazy-wrong", 2, 2, [] { return std::vector<uint8_t>(3, 255); });
  ASSERT_GE(wrong, 0);
  EXPECT_EQ(SpriteRegistry::Get(wrong)->rgba, std::vector<uint8_t>(16, 0)) << "a clear 2x2 image, not a crash";

  bool painted = false;
  const int replaced = SpriteRegistry::RegisterPainted("lazy-replaced", 1, 1, [&painted] {
    painted = true;
    return std::vector<uint8_t>(4, 1);
  });
  ASSERT_TRUE(SpriteRegistry::Update(replaced, 1, 1, std::vector<uint8_t>(4, 9)));
  EXPECT_EQ(SpriteRegistry::Get(replaced)->rgba, std::vector<uint8_t>(4, 9)) << "the update's pixels stay";
  EXPECT_FALSE(painted) << "the pending picture was dropped";
  EXPECT_EQ(SpriteRegistry::RegisterPainted("no-painter", 1, 1, nullptr), -1);
}

}  // namespace
