/*
 * Checks mesh renderers, their materials and the water surface's maths by reading values back,
 * without drawing a picture. The renderer tests build small scenes from GameObjects and ask the
 * renderer itself, or the list from MeshRenderer::All(), what would be drawn and with which
 * material. Only the destruction test has to step a frame. The water tests need no scene and call
 * WaveOffset and the static GridLines directly with numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneTestSupport.h"

using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;

namespace {

class MeshRendererTest : public ::testing::Test, public enginetest::SceneFixture {};

// Compares addresses only and does not look into r, so a test can still ask about a renderer that
// has been destroyed. The list is fetched anew on each call.
bool Listed(MeshRenderer* r) {
  const auto all = MeshRenderer::All();
  return std::find(all.begin(), all.end(), r) != all.end();
}

TEST_F(MeshRendererTest, VisibilityFollowsEnabledAndActiveInHierarchy) {
  GameObject* parent = GameObject::Create("stage");
  GameObject* block = GameObject::Create("block", parent->transform());
  auto* r = block->AddComponent<MeshRenderer>(engine::PrimitiveType::Box);
  EXPECT_TRUE(r->IsVisible()) << "a new renderer on an active object should be drawn";
  parent->SetActive(false);
  EXPECT_FALSE(r->IsVisible()) << "an inactive parent should hide the renderer";
  parent->SetActive(true);
  // The parent is active again by now, so the disabled flag is the one thing left that can hide
  // the renderer. Each cause is undone before the next is tried.
  r->SetEnabled(false);
  EXPECT_FALSE(r->IsVisible()) << "a disabled renderer should not be drawn";
  r->SetEnabled(true);
  r->mesh = nullptr;
  EXPECT_FALSE(r->IsVisible()) << "a renderer without a mesh has nothing to draw";
}

TEST_F(MeshRendererTest, SharedMaterialsAreSharedAndOwnMaterialsAreNot) {
  auto blue = Material::Create("blue", {0, 0, 1, 1});
  GameObject* a = GameObject::Create("a");
  auto* ra = a->AddComponent<MeshRenderer>(engine::PrimitiveType::Box, blue);
  GameObject* b = GameObject::Instantiate(a);
  auto* rb = b->GetComponent<MeshRenderer>();
  ASSERT_NE(rb, nullptr) << "a copy of the object should carry a renderer";
  EXPECT_EQ(rb->sharedMaterial(), blue) << "a copy should share the material";
  blue->color = {0, 1, 0, 1};
  EXPECT_EQ(ra->MaterialForSlot(0).color, glm::vec4(0, 1, 0, 1)) << "changing a shared material changes its users";
  // Asking for material() is what parts the two renderers: rb gets a copy of its own, and red goes
  // into that copy. The shared material was turned green just before, so green, not its first
  // blue, is what it must still hold.
  rb->material().color = {1, 0, 0, 1};
  EXPECT_EQ(blue->color, glm::vec4(0, 1, 0, 1)) << "the renderer's own material should leave the shared one alone";
  EXPECT_NE(rb->sharedMaterial(), blue) << "after material() the renderer uses its own copy";
  EXPECT_EQ(ra->sharedMaterial(), blue) << "the original keeps the shared material";
}

TEST_F(MeshRendererTest, MaterialSlotsServeSubMeshesAndFallBack) {
  GameObject* go = GameObject::Create("runner");
  auto* r = go->AddComponent<MeshRenderer>();
  // Compares addresses, so the fallback must be the very object Default() hands out and not an
  // equal copy.
  EXPECT_EQ(&r->MaterialForSlot(0), Material::Default().get()) << "no material should draw with the default";
  auto skin = Material::Create("skin", glm::vec4(1));
  auto body = Material::Create("body", {1, 0, 0, 1});
  r->sharedMaterials = {skin, body};
  // The opponent colouring: read the list, replace slot 1, write it back.
  auto list = r->sharedMaterials;
  // The list is a copy, so the renderer goes on using body in slot 1 until the whole list is
  // assigned back.
  list[1] = Material::Create("enemy", {0, 0.5f, 1, 1});
  r->sharedMaterials = list;
  EXPECT_EQ(r->MaterialForSlot(1).name, "enemy") << "slot 1 should take the new material";
  // The list has two entries, so slot 5 falls back to index 1, which now holds the enemy material.
  EXPECT_EQ(r->MaterialForSlot(5).name, "enemy") << "slots past the list should use the last material";
  EXPECT_EQ(r->sharedMaterial(), skin) << "slot 0 is the shared material";
}

TEST_F(MeshRendererTest, RenderersLeaveTheDrawListWhenDestroyed) {
  GameObject* go = GameObject::Create("gone");
  auto* r = go->AddComponent<MeshRenderer>();
  ASSERT_TRUE(Listed(r)) << "a new renderer should be in the renderer list";
  GameObject* copy = GameObject::Instantiate(go);
  auto* rc = copy->GetComponent<MeshRenderer>();
  EXPECT_TRUE(Listed(rc)) << "a copied renderer should be in the list too";
  GameObject::Destroy(go);
  // Removal may wait until the frame ends, so one frame is run before the list is read again.
  Frames(1);
  EXPECT_FALSE(Listed(r)) << "a destroyed renderer should leave the list by the end of the frame";
  EXPECT_TRUE(Listed(rc)) << "the copy should stay";
}

TEST_F(MeshRendererTest, WorldBoundsFollowThePose) {
  GameObject* go = GameObject::Create("box");
  go->transform()->SetPosition({10, 2, 0});
  go->transform()->SetLocalScale({2, 1, 4});
  go->transform()->SetEulerAngles({0, 90, 0});
  // A unit box scaled by {2, 1, 4} has half extents {1, 0.5, 2}. The quarter turn about y swaps x
  // and z, which gives 2 along x and 1 along z.
  const engine::Bounds b = go->AddComponent<MeshRenderer>()->worldBounds();
  EXPECT_NEAR(b.extents().x, 2.0f, 1e-4f) << "a quarter turn puts the long side along x";
  EXPECT_NEAR(b.extents().z, 1.0f, 1e-4f) << "a quarter turn puts the short side along z";
  EXPECT_NEAR(b.center().x, 10.0f, 1e-4f) << "the box should be centred on its object";
}

TEST(WaterSurfaceTest, WavesStayWithinTheirHeightAndMove) {
  engine::WaterSurface w;
  w.waveHeight = 0.2f;
  // Both start outside the allowed range of -0.2 to 0.2, so the first sample replaces them.
  float lowest = 1, highest = -1, change = 0;
  for (int i = 0; i < 200; ++i) {
    const float x = i * 0.37f, z = i * -0.21f;
    const float h = w.WaveOffset(x, z, 1.0f);
    lowest = std::min(lowest, h);
    highest = std::max(highest, h);
    // Sums how far the surface moves between 1 s and 1.5 s over 200 points, so the limit of 1.0
    // below asks for an average of just 0.005 per point.
    change += std::abs(w.WaveOffset(x, z, 1.5f) - h);
  }
  EXPECT_LE(highest, 0.2f + 1e-5f) << "no crest should rise above the wave height";
  EXPECT_GE(lowest, -0.2f - 1e-5f) << "no trough should sink below the wave height";
  EXPECT_GT(highest - lowest, 0.2f) << "the surface should not be flat";
  EXPECT_GT(change, 1.0f) << "the waves should move over time";
}

TEST(WaterSurfaceTest, GridIsFineAroundTheEyeCoarserAwayAndCoversTheWholeSurface) {
  struct Case {
    float extent, eye, height;
  };
  // The eyes stand at the middle, between whole steps, near an edge, far outside the surface, high
  // up and below the surface. The last surface, 30 wide, is smaller than the detail square of 48.
  for (const Case& c : {Case{200, 0, 10}, Case{200, 37.3f, 10}, Case{200, 95, 2}, Case{200, -500, 10}, Case{200, 3, 20},
                        Case{200, 3, -10}, Case{30, 4, 10}}) {
    const std::vector<float> lines = engine::WaterSurface::GridLines(c.extent, c.eye, c.height, 48, 32);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines.front(), -c.extent / 2) << "the grid should start at the surface's edge";
    EXPECT_FLOAT_EQ(lines.back(), c.extent / 2) << "the grid should end at the surface's edge";
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << "lines should ascend";
    // Finds no two equal neighbours; together with the sorted check this makes the lines strictly
    // ascending.
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end()) << "no cell should be empty";
    // The fine step is 48 / 32 = 1.5 for the wide surfaces and 30 / 32 = 0.9375 for the small one.
    const float step = std::min(c.extent, 48.0f) / 32;
    // An eye outside the surface counts as standing on its nearest edge: -500 becomes -100.
    const float eye = std::clamp(c.eye, -c.extent / 2, c.extent / 2);
    for (size_t i = 1; i < lines.size(); ++i) {
      const float cell = lines[i] - lines[i - 1];
      const float away = std::max(std::abs(lines[i - 1] - eye), std::abs(lines[i] - eye));
      // Fine within half the detail square of the eye; never finer than the fine step
      // (but at the surface's edges); growing with the distance, never shrinking.
      const bool edge = i == 1 || i + 1 == lines.size();
      if (away <= 12.0f && !edge) {
        EXPECT_NEAR(cell, step, 1e-3f) << c.extent << " " << c.eye << " line " << i;
      }
      if (!edge) {
        EXPECT_GE(cell, step - 1e-3f);
      }
      if (!edge && i >= 2 && lines[i - 1] > eye + step) {
        EXPECT_GE(cell, lines[i - 1] - lines[i - 2] - 1e-3f);
      }
    }
  }
  // Far from the eye, seen at a slant, the cells are wide; from any height the grid stays small.
  const auto low = engine::WaterSurface::GridLines(200, 0, 10, 48, 32);
  // Fine cells of 1.5 over the whole width of 200 would take about 134 lines, so fewer than 60
  // shows that the far cells have grown.
  EXPECT_LT(low.size(), 60u) << "cells far from a low eye should be coarser";
  for (float height : {30.0f, 60.0f, 200.0f, 2000.0f}) {
    const auto high = engine::WaterSurface::GridLines(200, 0, height, 48, 32);
    EXPECT_LE(high.size(), 80u) << "an eye " << height << " high should not see a sea of fine cells";
    EXPECT_GE(high.size(), 3u);
  }
  // Lines stay on whole steps while the eye moves: a line near the eye is still there.
  const auto a = engine::WaterSurface::GridLines(200, 10.1f, 10, 48, 32);
  const auto b = engine::WaterSurface::GridLines(200, 11.9f, 10, 48, 32);
  // These are whole multiples of the 1.5 step (10.5 is 7 steps) and exact as floats, so they can
  // be matched by equality. Both grids must hold the line or neither, although the eye moved by
  // more than one step.
  for (float x : {0.0f, 6.0f, 10.5f, 15.0f, 30.0f})
    EXPECT_EQ(std::count(a.begin(), a.end(), x), std::count(b.begin(), b.end(), x)) << "line at " << x;
}

}  // namespace
