/*
 * Measures whether runners can be told apart by colour and by block pattern, and whether the
 * colour-blind switch and the block materials use those looks correctly. For the colour checks an
 * sRGB colour is made linear, passed through a matrix that simulates a kind of vision and turned
 * into Lab, where plain distance stands for visible difference; the closest pair decides. The
 * pattern checks compare mesh pointers, since one mesh per pattern is shared. The switch in
 * RunnerPalette is global state, so the test that turns it on turns it off again.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "content/ContentLooks.h"
#include "content/LevelData.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "runners/BlockPatterns.h"
#include "runners/MaterialLook.h"
#include "runners/RunnerPalette.h"

namespace Client {
namespace {

// How a colour looks to a viewer with a colour-vision deficiency: the simulation matrices
// of Machado, Oliveira and Fernandes (2009) at full severity, on linear RGB.
using Matrix = std::array<std::array<float, 3>, 3>;
// Row i of the matrix gives output channel i as a weighted sum of linear red, green and blue.
struct Vision {
  const char* name;
  Matrix m;
};
// The order matters, because one test picks normal vision as entry 0 and deuteranopia as entry 2.
// Each row sums to about 1, so greys, including that of the free blocks, stay unchanged in every
// kind of vision.
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}}},
    {"deuteranopia", {{{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}}},
    {"tritanopia", {{{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}}}},
};

// Undoes the sRGB curve, which is a straight line near black and a power curve above it. A stored
// 0.5 becomes about 0.214, so mixing channels without this step would give wrong colours.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// CIE L*a*b* (D65) of a linear RGB colour.
glm::vec3 Lab(const glm::vec3& rgb) {
  // Dividing by the white point makes white come out as x = y = z = 1, which gives L 100 with a
  // and b close to 0. The middle component of the white point is 1 and needs no division.
  const float x = (0.4124f * rgb.r + 0.3576f * rgb.g + 0.1805f * rgb.b) / 0.95047f;
  const float y = 0.2126f * rgb.r + 0.7152f * rgb.g + 0.0722f * rgb.b;
  const float z = (0.0193f * rgb.r + 0.1192f * rgb.g + 0.9505f * rgb.b) / 1.08883f;
  // The cube root is too steep near zero, so a straight line replaces it there; the two meet at
  // about 0.207. For black f is 16 / 116, which makes L exactly 116 * 16 / 116 - 16 = 0.
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The matrix is applied between the linear step and Lab because it is defined on linear light. Its
// result can leave the displayable range: pure green under protanopia gives red 1.05 and blue
// -0.05, which are clamped to 1 and 0. Alpha is ignored.
glm::vec3 Seen(const glm::vec4& srgb, const Vision& v) {
  const glm::vec3 lin{ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b)};
  glm::vec3 out;
  for (int i = 0; i < 3; ++i)
    out[i] = glm::clamp(v.m[i][0] * lin.r + v.m[i][1] * lin.g + v.m[i][2] * lin.b, 0.0f, 1.0f);
  return Lab(out);
}

// The smallest colour difference (CIE76 delta E) between two of `colours` for `v`.
float SmallestDistance(const std::vector<glm::vec4>& colours, const Vision& v, std::string& pair) {
  // Larger than a real Lab distance, so the first pair replaces it. With fewer than two colours it
  // is returned as it is and pair is left untouched.
  float smallest = 1e9f;
  for (size_t i = 0; i < colours.size(); ++i)
    for (size_t j = i + 1; j < colours.size(); ++j) {
      const float d = glm::distance(Seen(colours[i], v), Seen(colours[j], v));
      // On a tie the first pair found is kept. The indices name positions in the list, so the last
      // one stands for the free blocks' grey.
      if (d < smallest) {
        smallest = d;
        pair = std::to_string(i) + " and " + std::to_string(j);
      }
    }
  return smallest;
}

// Runners' colours this far apart read as different at a glance (about 2.3 is the least
// difference anyone sees side by side; 15 is well apart on a small, moving, lit body).
constexpr float kApart = 15;

// Every runner's colour, with the free blocks' grey they must stand out from.
std::vector<glm::vec4> WithFreeBlocks(std::vector<glm::vec4> colours) {
  colours.push_back(LevelSettingsData{}.blockDefaultMaterial.color);
  return colours;
}

TEST(RunnerPaletteTest, TheColourBlindPaletteStaysApartForEveryCommonDeficiency) {
  std::vector<glm::vec4> colours;
  for (const MaterialAsset& look : RunnerPalette::ColorBlindLooks()) colours.push_back(look.color);
  // Counted before the grey is added, so that the free blocks cannot stand in for a missing
  // runner. Eight runners and the grey make 36 pairs to compare for each kind of vision.
  ASSERT_GE(colours.size(), 8u) << "the player and the most opponents a level has (7)";
  colours = WithFreeBlocks(colours);
  for (const Vision& v : kVisions) {
    std::string pair;
    const float d = SmallestDistance(colours, v, pair);
    EXPECT_GT(d, kApart) << v.name << ": colours " << pair << " are only " << d << " apart";
  }
}

TEST(RunnerPaletteTest, TheDefaultColoursAreTheOnesThatRunTogether) {
  // The check above can fail: the usual colours (the Config's and the player's blue) do
  // run together for a red-green deficiency, which is why the option exists.
  ContentIssues issues;
  const auto config = AssetFiles::LoadConfig(FLOODTOWER_SOURCE_DIR "/assets/config/Config.json", issues);
  // A fatal assertion, because config is dereferenced below.
  ASSERT_TRUE(config) << "the shipped Config reads";
  std::vector<glm::vec4> colours{LevelSettingsData{}.playerBlockMaterial.color};
  for (const MaterialAsset& m : config->enemies.materials) colours.push_back(m.color);
  // Added here as in the palette's test, so both sets of colours are measured under the same
  // conditions.
  colours = WithFreeBlocks(colours);
  std::string pair;
  EXPECT_GT(SmallestDistance(colours, kVisions[0], pair), kApart) << "apart for normal vision";
  EXPECT_LT(SmallestDistance(colours, kVisions[2], pair), kApart) << "but not for deuteranopia";
}

// Pattern numbers run from 1 to kCount, and 0 means a plain block. The set drops duplicates, so
// its size equals the number of looks only if no number is used twice.
TEST(RunnerPaletteTest, EveryRunnerOfThePaletteHasAPatternOfItsOwn) {
  std::set<int> patterns;
  for (const MaterialAsset& look : RunnerPalette::ColorBlindLooks()) {
    EXPECT_GE(look.pattern, 1);
    EXPECT_LE(look.pattern, BlockPatterns::kCount);
    patterns.insert(look.pattern);
  }
  EXPECT_EQ(patterns.size(), RunnerPalette::ColorBlindLooks().size()) << "no two runners share a pattern";

  std::set<const engine::Mesh*> meshes;
  const auto plain = ContentLooks::BlockMesh();
  for (int p = 1; p <= BlockPatterns::kCount; ++p) {
    // Sub-mesh 0 is the block and sub-mesh 1 its bands, which lets each take its own material.
    const auto mesh = BlockPatterns::Patterned(plain, p);
    ASSERT_EQ(mesh->subMeshCount(), 2) << "pattern " << p << ": the block and its bands";
    EXPECT_GT(mesh->GetSubMesh(1).indexCount, 0u);
    EXPECT_EQ(BlockPatterns::PlainOf(mesh), plain);
    // Compares pointers: a second call must return the same mesh and not build an equal one. The
    // count of distinct pointers below shows in turn that different patterns do not share a mesh.
    EXPECT_EQ(BlockPatterns::Patterned(plain, p), mesh) << "one mesh per pattern, shared";
    meshes.insert(mesh.get());
  }
  EXPECT_EQ(meshes.size(), static_cast<size_t>(BlockPatterns::kCount));
  EXPECT_EQ(BlockPatterns::Patterned(plain, 0), plain);
  // The bands contrast with their block: dark on the palette's yellow, light on its blue.
  EXPECT_LT(BlockPatterns::InkFor(engine::Rgb255(0xf0, 0xe4, 0x42)).g, 0.2f);
  EXPECT_GT(BlockPatterns::InkFor(engine::Rgb255(0x00, 0x72, 0xb2)).g, 0.8f);
}

TEST(RunnerPaletteTest, TheSwitchChoosesBetweenTheLevelsColoursAndThePalette) {
  const MaterialAsset levelBlue{"PlayerBlock", {0.2f, 0.6f, 1, 1}, 0};
  const std::vector<MaterialAsset> config{{"Red", {1, 0, 0, 1}, 0}, {"Green", {0, 1, 0, 1}, 0}};
  // Set explicitly, because the switch outlives a single test and the checks below need the
  // level's own colours.
  RunnerPalette::SetColorBlind(false);
  EXPECT_EQ(RunnerPalette::PlayerLook(levelBlue).name, "PlayerBlock");
  // Id 3 lies beyond the two colours and must still find one: 3 modulo 2 is 1, the second entry.
  EXPECT_EQ(RunnerPalette::OpponentLook(config, 3).name, "Green") << "the Config's colours, by id";
  EXPECT_EQ(RunnerPalette::OpponentLook({}, 3).name, "") << "no colours: the unset material";

  RunnerPalette::SetColorBlind(true);
  const auto& looks = RunnerPalette::ColorBlindLooks();
  EXPECT_EQ(RunnerPalette::PlayerLook(levelBlue).name, looks[0].name);
  std::set<std::string> opponents;
  // The ids run up to two less than the number of looks, since the first look is kept for the
  // player and the rest go to the opponents one by one.
  for (int id = 0; id < static_cast<int>(looks.size()) - 1; ++id) opponents.insert(RunnerPalette::OpponentLook(config, id).name);
  EXPECT_EQ(opponents.size(), looks.size() - 1) << "every opponent a look of its own";
  EXPECT_EQ(opponents.count(looks[0].name), 0u) << "none shares the player's";
  RunnerPalette::SetColorBlind(false);
}

TEST(RunnerPaletteTest, ABlockTakesItsRunnersPatternAndLosesItWhenItIsFreeAgain) {
  engine::GameObject* block = engine::GameObject::Create("Block");
  auto* renderer = block->AddComponent<engine::MeshRenderer>(ContentLooks::BlockMesh(),
                                                            MaterialLook::Get({"Block", {0.85f, 0.85f, 0.85f, 1}, 0}));
  const MaterialAsset patterned = RunnerPalette::ColorBlindLooks()[4];
  // A look with a pattern changes two things that must agree: the mesh gets a second sub-mesh, and
  // the material list gets a second entry for it, the ink that contrasts with the block's colour.
  MaterialLook::ApplyTo(block, patterned);
  EXPECT_EQ(renderer->mesh, BlockPatterns::Patterned(ContentLooks::BlockMesh(), patterned.pattern));
  // Fatal, because entry 1 is read below.
  ASSERT_EQ(renderer->sharedMaterials.size(), 2u);
  EXPECT_EQ(renderer->sharedMaterials[0]->color, patterned.color);
  EXPECT_EQ(renderer->sharedMaterials[1]->color, BlockPatterns::InkFor(patterned.color));

  // Pattern 0 must undo both changes. A leftover second material would have no sub-mesh to belong
  // to.
  MaterialLook::ApplyTo(block, {"Block", {0.85f, 0.85f, 0.85f, 1}, 0});
  EXPECT_EQ(renderer->mesh, ContentLooks::BlockMesh()) << "a free block is plain again";
  EXPECT_EQ(renderer->sharedMaterials.size(), 1u);
  // These tests have no level fixture to clean up after them, so the block is destroyed by hand.
  engine::GameObject::DestroyImmediate(block);
}

}  // namespace
}  // namespace Client
