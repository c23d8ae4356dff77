// The renderer's plain decisions: which shadow casters stay in the kept map, the water's
// baked foam, where the water is open, and the resolution scale that holds a frame time.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/MeshPass.h"
#include "engine/render/ResolutionScale.h"
#include "engine/render/ShadowCasterCache.h"
#include "engine/render/WaterFoam.h"
#include "engine/render/WaterPass.h"

namespace {

using engine::ResolutionScale;
using engine::ShadowCasterCache;
using engine::WaterFoam;
using engine::WaterSurface;

// --- shadow casters kept between frames ---

struct CasterScene {
  int a = 0, b = 0;  // two renderers (their addresses are the ids)
  int mesh = 0;
  std::vector<ShadowCasterCache::Caster> casters = {{&a, &mesh, glm::mat4(1)},
                                                    {&b, &mesh, glm::translate(glm::mat4(1), {2, 0, 0})}};
};

// Runs frames first..last with the same casters; returns how often the kept map was drawn.
int Frames(ShadowCasterCache& cache, const CasterScene& s, uint64_t first, uint64_t last, uint64_t light,
           std::vector<char>& still) {
  int redraws = 0;
  for (uint64_t f = first; f <= last; ++f) redraws += cache.Update(f, light, s.casters, still) ? 1 : 0;
  return redraws;
}

TEST(ShadowCasterCacheTest, StillCastersJoinTheKeptMapAndStayWithoutRedraws) {
  ShadowCasterCache cache;
  CasterScene s;
  std::vector<char> still;
  EXPECT_TRUE(cache.Update(1, 7, s.casters, still)) << "the first frame draws the kept map";
  EXPECT_EQ(still, std::vector<char>({0, 0})) << "new casters are drawn every frame until they rest";
  // They rest for kStillFrames and join at the next drawing (within kJoinEvery frames).
  const uint64_t joined = 1 + ShadowCasterCache::kStillFrames + ShadowCasterCache::kJoinEvery;
  EXPECT_EQ(Frames(cache, s, 2, joined, 7, still), 1) << "one drawing takes the resting casters in";
  EXPECT_EQ(still, std::vector<char>({1, 1}));
  EXPECT_EQ(Frames(cache, s, joined + 1, joined + 300, 7, still), 0) << "nothing changed: the kept map lasts";
}

TEST(ShadowCasterCacheTest, KeptMapIsDrawnAgainWhenItsContentOrTheLightChanges) {
  struct Case {
    const char* what;
    void (*change)(CasterScene&);
    uint64_t light;
  };
  const Case cases[] = {
      {"a kept caster moves", [](CasterScene& s) { s.casters[0].model = glm::translate(glm::mat4(1), {0, 1, 0}); }, 7},
      {"a kept caster changes its mesh", [](CasterScene& s) { s.casters[1].mesh = &s.a; }, 7},
      {"a kept caster is gone (hidden, destroyed, out of the box)", [](CasterScene& s) { s.casters.pop_back(); }, 7},
      {"the light's box changed", [](CasterScene&) {}, 8},
  };
  for (const Case& c : cases) {
    ShadowCasterCache cache;
    CasterScene s;
    std::vector<char> still;
    Frames(cache, s, 1, 200, 7, still);
    ASSERT_EQ(still, std::vector<char>({1, 1})) << c.what;
    c.change(s);
    EXPECT_TRUE(cache.Update(201, c.light, s.casters, still)) << c.what << ": the kept map must be drawn again";
    if (c.light == 7 && s.casters.size() == 2) {
      // The changed caster is drawn each frame from now on, the other stays kept.
      const bool firstChanged = s.casters[0].model != glm::mat4(1);
      EXPECT_EQ(still[firstChanged ? 0 : 1], 0) << c.what;
      EXPECT_EQ(still[firstChanged ? 1 : 0], 1) << c.what;
    }
  }
}

TEST(ShadowCasterCacheTest, MovingCasterNeverJoinsNorRedrawsTheKeptMap) {
  ShadowCasterCache cache;
  CasterScene s;
  std::vector<char> still;
  int redraws = 0;
  for (uint64_t f = 1; f <= 400; ++f) {
    s.casters[1].model = glm::translate(glm::mat4(1), {0.01f * f, 0, 0});  // a runner on its way
    redraws += cache.Update(f, 7, s.casters, still) ? 1 : 0;
  }
  EXPECT_EQ(still, std::vector<char>({1, 0}));
  EXPECT_LE(redraws, 3) << "the moving caster is drawn over the copy, the kept map only takes the resting one in";
}

// --- baked foam ---

WaterSurface::FoamBox Box(glm::vec3 lo, glm::vec3 hi) { return {lo, hi}; }

TEST(WaterFoamTest, BakedFoamRingsTheOutlineAndFadesAway) {
  WaterFoam foam;
  const std::vector<WaterSurface::FoamBox> boxes = {Box({-4, -5, -3}, {4, 1, 3})};  // the surface at 0 cuts it
  ASSERT_TRUE(foam.Update(boxes, 0.0f));
  EXPECT_GT(foam.FoamAt({4.05f, 0}, 0.0f, 0.0f), 0.85f) << "on the outline";
  EXPECT_GT(foam.FoamAt({0, -3.2f}, 0.0f, 0.0f), 0.5f) << "just outside the outline";
  EXPECT_NEAR(foam.FoamAt({6, 0}, 0.0f, 0.0f), 0.0f, 1e-3f) << "2 units off the outline";
  EXPECT_NEAR(foam.FoamAt({40, 40}, 0.0f, 0.0f), 0.0f, 1e-6f) << "beyond the picture";
  EXPECT_GT(foam.FoamAt({4.6f, 0}, 0.0f, 1.0f), foam.FoamAt({4.6f, 0}, 0.0f, -1.0f)) << "the band widens at crests";
  EXPECT_FALSE(foam.Update(boxes, 0.1f)) << "the same boxes a little higher: the picture still holds";
}

TEST(WaterFoamTest, SunkTopTurnsPaleThenClearsAsTheWaterRises) {
  WaterFoam foam;
  const std::vector<WaterSurface::FoamBox> boxes = {Box({-4, -5, -3}, {4, 1, 3})};
  foam.Update(boxes, 1.1f);  // the top is 0.1 under
  const float sheet = foam.FoamAt({0, 0}, 1.1f, 0.0f);
  EXPECT_GT(sheet, 0.3f) << "pale water just over the top";
  EXPECT_LT(foam.FoamAt({0, 0}, 1.35f, 0.0f), sheet) << "paler as it goes deeper (read from the same picture)";
  EXPECT_NEAR(foam.FoamAt({0, 0}, 0.9f, 0.0f), 0.0f, 1e-3f) << "the top above the water: no sheet on it";
  // Far over the top the box no longer meets the surface: no foam at all.
  EXPECT_TRUE(foam.Update(boxes, 2.0f));
  EXPECT_TRUE(foam.empty());
}

TEST(WaterFoamTest, GridCellsInsideABoxThatHoldsTheSwellAreNotDrawn) {
  const std::vector<WaterSurface::FoamBox> boxes = {Box({-4, -5, -3}, {4, 1, 3}), Box({10, -5, -3}, {14, 0.05f, 3})};
  const float wave = 0.15f;
  EXPECT_EQ(WaterFoam::Classify(boxes, {-1, -1}, {1, 1}, 0, wave), WaterFoam::Cell::Hidden) << "inside a solid floor";
  EXPECT_EQ(WaterFoam::Classify(boxes, {3, -1}, {5, 1}, 0, wave), WaterFoam::Cell::Foam) << "across its outline";
  EXPECT_EQ(WaterFoam::Classify(boxes, {4.5f, -1}, {4.9f, 1}, 0, wave), WaterFoam::Cell::Foam) << "in the band";
  EXPECT_EQ(WaterFoam::Classify(boxes, {6, 6}, {8, 8}, 0, wave), WaterFoam::Cell::Plain) << "open water";
  EXPECT_EQ(WaterFoam::Classify(boxes, {11, -1}, {12, 1}, 0, wave), WaterFoam::Cell::Foam)
      << "a top within the swell: the waves show over it";
}

// --- resolution scale ---

// Feeds `frames` frames whose time follows the scale (cost per pixel) at `fullMs` for the
// whole picture; returns the last scale.
float RunFrames(ResolutionScale& r, double fullMs, int frames) {
  for (int i = 0; i < frames; ++i) r.AddFrame(fullMs * r.scale() * r.scale());
  return r.scale();
}

// Water is open (written opaque over the cleared background) where nothing drawn lies
// under its surface along the line of sight.
TEST(WaterSeenThroughTest, WhatLiesUnderTheSurfaceIsSeenAlongTheLineOfSight) {
  using engine::WaterPass;
  const glm::vec3 eye(0, 10, 0);
  struct Case {
    const char* what;
    engine::Bounds box;
    bool seen;
    glm::vec2 inside;   // a point of the water where it shows (when seen)
    glm::vec2 outside;  // and one where it does not
  };
  const Case cases[] = {
      {"a floor block standing in the water, right under the eye", {{-1, -5, -1}, {1, 2, 1}}, true, {0.9f, 0}, {1.6f, 0}},
      // Its deep near edge at x = 10, y = -10 is seen through the surface (y = 0) about halfway to the eye.
      {"a deep box off to the side shows nearer the eye", {{10, -10, -1}, {12, 0.5f, 1}}, true, {5.5f, 0}, {4.5f, 0}},
      {"a sunk floor wholly under the surface", {{-20, -3, -20}, {20, -2, 20}}, true, {15, 15}, {19, 19}},
      {"a runner above the surface casts nothing into it", {{3, 0.5f, 3}, {4, 2.5f, 4}}, false, {0, 0}, {3.5f, 3.5f}},
  };
  for (const Case& c : cases) {
    const auto seen = WaterPass::SeenThrough({c.box}, eye, -0.2f, 0.2f, 0.0f);
    ASSERT_EQ(seen.size(), c.seen ? 1u : 0u) << c.what;
    if (!c.seen) continue;
    EXPECT_TRUE(seen[0].Overlaps(c.inside - 0.01f, c.inside + 0.01f)) << c.what;
    EXPECT_FALSE(seen[0].Overlaps(c.outside - 0.01f, c.outside + 0.01f)) << c.what;
  }
}

// A receiver reads the shadow map only when some caster's shadow can reach it: the caster's
// box swept along the sunlight meets the receiver's box.
TEST(ShadowReachTest, ACastersBoxSweptAlongTheSunlightMeetsTheReceiver) {
  using engine::Bounds;
  // Light going down at 45 degrees toward +x: a point at height h lands h further along x.
  const glm::vec3 sun = glm::normalize(glm::vec3(1, -1, 0));
  const Bounds floor{{-10, -5, -10}, {10, 0, 10}};
  struct Case {
    const char* what;
    Bounds receiver, caster;
    float margin;
    bool reaches;
  };
  const Case cases[] = {
      {"a block resting on the floor", floor, {{0, 0, 0}, {1, 1, 1}}, 0, true},
      {"a block beside a low box on the sun's side of it", {{-3, 0, 0}, {-2, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}, 0, false},
      // The block's top edge at x = 1, y = 1 throws its shadow to x = 2 on the ground.
      {"a block beside a low box down the light from it", {{1.5f, 0, 0}, {2.5f, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}, 0, true},
      {"the low box just out of reach", {{2.1f, 0, 0}, {3, 0.9f, 1}}, {{0, 0, 0}, {1, 1, 1}}, 0, false},
      {"... and within the margin", {{2.1f, 0, 0}, {3, 0.9f, 1}}, {{0, 0, 0}, {1, 1, 1}}, 0.1f, true},
      {"a caster under the receiver", {{0, 2, 0}, {1, 3, 1}}, {{0, 0, 0}, {1, 1, 1}}, 0, false},
      {"a caster high above lands further along", {{8, 0, 0}, {9, 1, 1}}, {{0, 8, 0}, {1, 9, 1}}, 0, true},
      {"... and misses what lies right under it", {{0, 0, 0}, {1, 1, 1}}, {{0, 8, 0}, {1, 9, 1}}, 0, false},
      {"a caster off to the side of the light's path", {{8, 0, 3}, {9, 1, 4}}, {{0, 8, 0}, {1, 9, 1}}, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::MeshPass::ShadowReaches(c.receiver, c.caster, sun, c.margin), c.reaches) << c.what;
}

TEST(ResolutionScaleTest, SlowMachineGetsALowerScaleThatMeetsTheTarget) {
  ResolutionScale r;
  const double target = r.options().targetMs;
  const double full = target * 2.0;  // full resolution takes twice the target
  RunFrames(r, full, 200);
  // From then on most frames meet the target, at a scale not far under what it needs
  // (tries upwards now and then may miss it for a window).
  int over = 0;
  float lowest = 1.0f;
  for (int i = 0; i < 2000; ++i) {
    const double ms = full * r.scale() * r.scale();
    over += ms > target * 1.1 ? 1 : 0;
    lowest = std::min(lowest, r.scale());
    r.AddFrame(ms);
  }
  EXPECT_LT(over, 200) << "frames over the target";
  EXPECT_GE(lowest, 0.6f) << "0.7 meets the target (0.98 of it)";
  EXPECT_GE(lowest, r.options().minScale);
}

TEST(ResolutionScaleTest, ComesBackToFullResolutionWhenTheLoadGoes) {
  ResolutionScale r;
  const double target = r.options().targetMs;
  RunFrames(r, target * 3.0, 200);
  ASSERT_LT(r.scale(), 1.0f);
  EXPECT_FLOAT_EQ(RunFrames(r, target * 0.5, 400), 1.0f);
}

TEST(ResolutionScaleTest, FrameTimePinnedAtTheTargetTriesUpwardsAndBacksOff) {
  // Vsync: every frame takes the target while the machine keeps up, so only a try shows
  // whether there is room. This machine keeps up at 0.8 and not above.
  ResolutionScale r;
  const double target = r.options().targetMs;
  auto frame = [&](float s) { return s <= 0.8f + 1e-4f ? target : target * 2.0; };
  for (int i = 0; i < 40; ++i) r.AddFrame(target * 2.0);  // a heavy moment pushes it down
  ASSERT_LE(r.scale(), 0.8f + 1e-4f);
  int changes = 0;
  float last = r.scale();
  for (int i = 0; i < 6000; ++i) {
    r.AddFrame(frame(r.scale()));
    if (r.scale() != last) ++changes;
    last = r.scale();
  }
  EXPECT_NEAR(r.scale(), 0.8f, 0.051f) << "it settles where the machine keeps up";
  EXPECT_LT(changes, 40) << "tries get rarer after each one that failed";
}

TEST(ResolutionScaleTest, OffMeansFullResolutionWhateverTheFrameTime) {
  ResolutionScale r;
  RunFrames(r, r.options().targetMs * 3.0, 200);
  r.SetEnabled(false);
  EXPECT_FLOAT_EQ(r.scale(), 1.0f);
  EXPECT_FLOAT_EQ(RunFrames(r, r.options().targetMs * 3.0, 200), 1.0f);
}

}  // namespace
