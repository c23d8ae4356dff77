/*
 * Checks that the generated pictures for hats and level groups exist, are filled to a sensible
 * degree and differ from one another. Each test registers the pictures for the shipped config,
 * looks them up by sprite name through SpriteRegistry, measures them with Coverage and collects
 * their pixels in a set, whose final size shows whether two were the same.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/GameAssets.h"
#include "content/GameScenes.h"
#include "content/GroupPictures.h"
#include "content/HatPictures.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "hats/HatConfig.h"
#include "levels/LevelGroupConfig.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

// The share of a sprite's pixels that are drawn (alpha above half).
double Coverage(const engine::Sprite& s) {
  size_t drawn = 0;
  // Pixels are four bytes with alpha last, so alpha sits at 3, 7, 11 and so on. In a 2x2 sprite
  // with two opaque and two clear pixels, 2 of 4 count, which gives 0.5.
  for (size_t i = 3; i < s.rgba.size(); i += 4) drawn += s.rgba[i] > 127;
  return static_cast<double>(drawn) / (s.width * s.height);
}

TEST(ContentHatPicturesTest, EveryShippedHatGetsAPictureOfItsOwn) {
  testsupport::ResetProcessState();
  const HatConfig* hats = &ShippedGameAssets().hats;
  ASSERT_NE(hats, nullptr);
  // With fewer than two hats the comparison of pictures would prove nothing.
  ASSERT_GE(hats->hats.size(), 2u);
  HatPictures::RegisterTiles(*hats);
  std::set<std::string> pictures;
  for (const HatConfig::Hat& hat : hats->hats) {
    const engine::Sprite* s = engine::SpriteRegistry::Get(engine::SpriteRegistry::Find(hat.sprite));
    ASSERT_NE(s, nullptr) << hat.name << " has a picture under its sprite name " << hat.sprite;
    EXPECT_EQ(s->width, HatPictures::kTileSize);
    const double coverage = Coverage(*s);
    EXPECT_GT(coverage, 0.05) << hat.name << "'s model is drawn into its tile";
    EXPECT_LT(coverage, 0.9) << hat.name << " leaves a clear border around its model";
    // The raw pixels serve as the key, so equal pictures collapse into one entry. Two hats with
    // the same sprite name would fetch the same picture and fail the count too.
    pictures.insert(std::string(s->rgba.begin(), s->rgba.end()));
  }
  EXPECT_EQ(pictures.size(), hats->hats.size()) << "no two hats share a picture";
  // Registering again keeps the sprites (one per hat for the whole process).
  const int count = engine::SpriteRegistry::Count();
  HatPictures::RegisterTiles(*hats);
  EXPECT_EQ(engine::SpriteRegistry::Count(), count);
  EXPECT_EQ(engine::SceneManager::Get().ActiveScene()->RootObjects().size(), 0u)
      << "the models drawn for the pictures are gone again";
}

TEST(ContentHatPicturesTest, EveryGroupGetsItsOwnPaintedIcon) {
  const LevelGroupConfig* groups = &ShippedGameAssets().levelGroups;
  ASSERT_NE(groups, nullptr);
  GroupPictures::Register(*groups);
  std::set<std::string> pictures;
  for (const auto& g : groups->groups) {
    const engine::Sprite* s = engine::SpriteRegistry::Get(engine::SpriteRegistry::Find(g.sprite));
    ASSERT_NE(s, nullptr) << g.name;
    // An icon is a filled shape, hence a high lower bound and no upper one, unlike the hats, which
    // must leave a border.
    EXPECT_GT(Coverage(*s), 0.8) << "a group's icon fills its rounded square";
    pictures.insert(std::string(s->rgba.begin(), s->rgba.end()));
  }
  EXPECT_EQ(pictures.size(), groups->groups.size()) << "each group looks different";
}

}  // namespace
}  // namespace Client
