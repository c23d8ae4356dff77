/*
 * Renders small scenes into images and checks the colours of chosen pixels. A test builds its
 * scene with MakeCamera, AddShape or its own components, calls Draw() and finds the pixels to read
 * by projecting world points through the camera. Scene settings and the fixture's ui list must be
 * filled before Draw(); two tests draw twice and compare the pictures. The test of mixed UI draws
 * runs a UiPass by hand instead. Limits are mostly loose bounds or differences between pixels, so
 * shading may vary a little without failing them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "engine/core/MathUtil.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkyPass.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiPass.h"
#include "engine/render/GlTextures.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"

using engine::GameObject;
using engine::Image;
using engine::Material;
using engine::MeshRenderer;
using engine::PrimitiveType;
using engine::RenderSettings;
using enginetest::Describe;

namespace {

class RenderPictureTest : public enginetest::PictureTest {};

// Each call makes a new material, so two shapes of the same colour still have separate Material
// objects. The test that counts draw calls depends on this.
GameObject* AddShape(PrimitiveType type, const glm::vec3& pos, const glm::vec3& scale, const glm::vec4& color) {
  GameObject* go = GameObject::Create("shape");
  go->transform()->SetPosition(pos);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshRenderer>(type, Material::Create("m", color));
  return go;
}

// Maps 0, 1 and 2 to r, g and b, the order of a glm::vec3, so a pixel can be compared with a
// colour in a loop. Any other index gives b.
float Channel(const Image::Pixel& p, int c) { return c == 0 ? p.r : c == 1 ? p.g : p.b; }

// The sky is drawn down to a little under the horizon; further down (where the water or the
// scene always stands in a level) the picture keeps the clear colour, the sky's colour there.
TEST_F(RenderPictureTest, SkyShowsItsGradientFromTopToBottom) {
  RenderSettings& s = RenderSettings::Current();
  s.skyTopColor = {0.1f, 0.3f, 0.9f};
  s.skyHorizonColor = {0.9f, 0.9f, 0.9f};
  s.skyBottomColor = {0.2f, 0.5f, 0.3f};
  s.sunDirection = glm::normalize(glm::vec3(0, -0.3f, 1));  // the sun behind the camera: no glow in view
  s.fog = false;
  engine::Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 10}, 100);  // wide: rows far above and below the horizon

  const Image img = Draw("sky");

  for (int y : {2, enginetest::GlHarness::kHeight / 2, enginetest::GlHarness::kHeight - 3}) {
    // Half a pixel is added to aim the ray through the pixel's centre, where its colour is worked
    // out.
    const glm::vec2 pixel(enginetest::GlHarness::kWidth / 2 + 0.5f, y + 0.5f);
    // The y part of the view direction is the height at which the gradient is looked up: 0 at the
    // horizon, positive above it.
    const float up = cam->ScreenPointToRay(pixel).direction.y;
    const glm::vec3 expected = (up > -0.15f ? s.SkyColor(up) : engine::SkyPass::ColorBelowHorizon(s)) * 255.0f;
    const Image::Pixel got = img.At(static_cast<int>(pixel.x), y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(Channel(got, c), expected[c], 6.0f)
          << "row " << y << " should show the gradient colour for its view height, got " << Describe(got);
  }
  const Image::Pixel top = img.At(160, 2), bottom = img.At(160, enginetest::GlHarness::kHeight - 3);
  EXPECT_GT(top.b - top.r, 80) << "the top of the sky should be deep blue, got " << Describe(top);
  EXPECT_GT(bottom.g, bottom.b) << "below the horizon the sky should turn to its bottom colour, got " << Describe(bottom);
}

TEST_F(RenderPictureTest, LitBoxFaceIsBrighterThanItsShadeSideAndCastsAShadow) {
  RenderSettings& s = RenderSettings::Current();
  // The sun stands high at +x and behind the box (+z): the +x face and the top are lit,
  // the -z face toward the camera is in shade.
  s.sunDirection = -glm::normalize(glm::vec3(0.6f, 0.7f, 0.4f));
  // From this corner the camera sees the sunny +x face and the shaded -z face in one picture,
  // which the comparison needs.
  engine::Camera* cam = MakeCamera({3, 3, -5}, {0, 0.4f, 0});
  AddShape(PrimitiveType::Plane, {0, 0, 0}, {30, 1, 30}, {0.7f, 0.7f, 0.7f, 1});
  AddShape(PrimitiveType::Box, {0, 0.5f, 0}, glm::vec3(1), {0.9f, 0.5f, 0.2f, 1});

  const Image img = Draw("lit_box");

  // The box is 1 wide and centred at height 0.5, so this is the middle of its +x face; the next
  // point is the middle of its -z face.
  const Image::Pixel lit = At(img, cam->WorldToScreenPoint({0.5f, 0.5f, 0}));
  const Image::Pixel shade = At(img, cam->WorldToScreenPoint({0, 0.5f, -0.5f}));
  EXPECT_GT(lit.r, 150) << "the sunny face should show the box's orange, got " << Describe(lit);
  EXPECT_GT(Luma(lit), Luma(shade) * 1.3f) << "the sunny face " << Describe(lit) << " should be clearly brighter than the shade side "
                                           << Describe(shade);
  EXPECT_GT(shade.r, shade.b) << "the shade side should still show its own colour, got " << Describe(shade);
  // The top's shadow falls along the sunlight onto the ground beside the box.
  const Image::Pixel shadowed = At(img, cam->WorldToScreenPoint({-1.0f, 0, -0.8f}));
  // Along the sunlight a point at height 1 lands 0.6 / 0.7 = 0.86 further toward -x and 0.4 / 0.7
  // = 0.57 toward -z. The top's shadow thus covers x from -1.36 to -0.36 and z from -1.07 to
  // -0.07, which holds the shadowed point {-1, -0.8} and leaves this one well outside. Moving the
  // sun or the box means working out both points again.
  const Image::Pixel open = At(img, cam->WorldToScreenPoint({2.0f, 0, -1.5f}));
  EXPECT_LT(Luma(shadowed), Luma(open) * 0.85f) << "the ground in the box's shadow " << Describe(shadowed)
                                                << " should be darker than open ground " << Describe(open);
}

TEST_F(RenderPictureTest, HiddenRenderersAreNotDrawn) {
  engine::Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = AddShape(PrimitiveType::Box, {-1, 0, 0}, glm::vec3(1), {1, 0, 0, 1});
  // The child's own active flag is left alone, so only its parent can hide it. The parent stands
  // at the origin, so the child keeps its place.
  child->transform()->SetParent(parent->transform());
  GameObject* disabled = AddShape(PrimitiveType::Sphere, {1, 0, 0}, glm::vec3(1), {1, 0, 0, 1});
  parent->SetActive(false);
  disabled->GetComponent<MeshRenderer>()->SetEnabled(false);

  const Image img = Draw("hidden");

  for (const glm::vec3 p : {glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0)}) {
    const Image::Pixel px = At(img, cam->WorldToScreenPoint(p));
    // Both shapes are pure red, so if one were drawn, red would stand far above blue here.
    EXPECT_LT(px.r - px.b, 40) << "an inactive or disabled renderer should leave the sky visible, got " << Describe(px);
  }
}

TEST_F(RenderPictureTest, ManyInstancesOfOneMeshAreDrawnInOneCall) {
  engine::Camera* cam = MakeCamera({0, 8, -14}, {0, 0, 0});
  // A 10 by 10 grid with centres from -4.5 to 4.5 and a spacing of 1; boxes of 0.5 leave gaps
  // between them.
  for (int i = 0; i < 100; ++i)
    AddShape(PrimitiveType::Box, {(i % 10) - 4.5f, 0, (i / 10) - 4.5f}, glm::vec3(0.5f), {0.2f, 0.4f, 1.0f, 1});

  const Image img = Draw("instances");

  const auto& stats = enginetest::GlHarness::Get().renderer->stats();
  EXPECT_EQ(stats.meshInstances, 200) << "100 boxes in view and 100 shadow casters should be drawn";
  // Two mesh passes and the sky make three calls, and the limit leaves room for one more. Every
  // box has a material of its own, so differing materials must not split the instances into
  // separate calls.
  EXPECT_LE(stats.drawCalls, 4) << "one mesh should be drawn in one call per pass (plus the sky)";
  // This is the middle of a box's top: i = 55 puts a box at {0.5, 0, 0.5}, and its half height is
  // 0.25.
  const Image::Pixel centre = At(img, cam->WorldToScreenPoint({0.5f, 0.25f, 0.5f}));
  EXPECT_GT(centre.b, centre.r + 60) << "a box of the grid should be drawn in its blue, got " << Describe(centre);
}

TEST_F(RenderPictureTest, TextLabelDrawsItsGlyphsWhereItStands) {
  // Fog would mix another colour into the label and could push its pixels past the red limits
  // below.
  RenderSettings::Current().fog = false;
  engine::Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0});
  GameObject* go = GameObject::Create("label");
  auto* label = go->AddComponent<engine::TextLabel>("HIH");
  label->color = {1, 0, 0, 1};
  // With the outline made invisible, the glyphs show the label's own red alone.
  label->outlineColor.a = 0;
  label->fontSize = 1.0f;

  const Image img = Draw("label");

  // Red pixels only inside the label's box on screen, and plenty of them there.
  const glm::vec3 left = cam->WorldToScreenPoint({-1.5f, -0.6f, 0}), right = cam->WorldToScreenPoint({1.5f, 0.6f, 0});
  int inside = 0, outside = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Image::Pixel p = img.At(x, y);
      // Pixels at glyph edges that are blended too far with the background fail this test and
      // count neither as inside nor as outside.
      if (p.r < 180 || p.g > 90) continue;
      // Screen y grows downwards, so the lower world corner in left has the larger y and is the
      // upper limit here.
      const bool in = x >= left.x && x <= right.x && y <= left.y && y >= right.y;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 300) << "the glyphs of \"HIH\" should cover many pixels in the label's box";
  EXPECT_EQ(outside, 0) << "no glyph pixel should appear outside the label's box";
  // The vertical bars of the H: the middle of the label is the I's stem, red too.
  const Image::Pixel stem = At(img, cam->WorldToScreenPoint({0, 0.05f, 0}));
  EXPECT_GT(stem.r, 180) << "the stem of the I should be in the label's colour, got " << Describe(stem);
}

TEST_F(RenderPictureTest, LabelReadsLeftToRightWhenItLooksAwayFromTheCamera) {
  RenderSettings::Current().fog = false;
  engine::Camera* cam = MakeCamera({0, 0, -4}, {0, 0, 0});
  // "L" has its stem on the left: with the label turned toward the camera it would be mirrored.
  GameObject* go = GameObject::Create("label");
  // Turns the label's forward axis away from the camera, here toward +z, which is the way a label
  // has to look to be read from the camera's side.
  go->transform()->SetRotation(engine::LookRotation(go->transform()->position() - cam->transform()->position()));
  auto* label = go->AddComponent<engine::TextLabel>("L");
  label->color = {1, 1, 1, 1};
  label->fontSize = 2.0f;

  const Image img = Draw("label_l");

  const glm::vec3 c = cam->WorldToScreenPoint({0, 0, 0});
  int leftHalf = 0, rightHalf = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.At(x, y).g > 200 && img.At(x, y).r > 200) (x < c.x ? leftHalf : rightHalf)++;
  // The stem fills the left half over the letter's full height, while the right half holds only
  // the foot. A mirrored L would reverse the counts.
  EXPECT_GT(leftHalf, rightHalf) << "the stem of the L should be on the left as the camera sees it";
}

TEST_F(RenderPictureTest, UiRectsSpritesAndTextAreDrawnOverTheScene) {
  auto& list = ui;
  engine::DrawItem2D red;
  red.min = {20, 20};
  red.max = {140, 80};
  red.color = {0.95f, 0.2f, 0.2f, 1};
  red.cornerRadius = 16;
  // Copies the colour and corner radius too, so the two buttons differ only in place and in the
  // grayscale flag.
  engine::DrawItem2D gray = red;
  gray.min = {180, 20};
  gray.max = {300, 80};
  gray.grayscale = true;
  list.items = {red, gray};
  // A sprite of a single green colour and a white text on a dark panel.
  const int sprite = engine::SpriteRegistry::Register("green", 2, 2, std::vector<uint8_t>(16, 0));
  std::vector<uint8_t> green(16, 0);
  // Four RGBA pixels: byte 1 of each is green and byte 3 is alpha, so every pixel becomes opaque
  // green.
  for (int i = 0; i < 4; ++i) green[i * 4 + 1] = green[i * 4 + 3] = 255;
  // The sprite was registered with all bytes zero. Green on screen therefore proves that the
  // updated pixels are the ones drawn.
  ASSERT_TRUE(engine::SpriteRegistry::Update(sprite, 2, 2, green));
  engine::DrawItem2D spr;
  spr.kind = engine::DrawItem2D::Kind::Sprite;
  spr.spriteId = sprite;
  spr.min = {20, 110};
  spr.max = {80, 170};
  engine::DrawItem2D panel;
  panel.min = {100, 110};
  panel.max = {300, 170};
  panel.color = {0.05f, 0.05f, 0.1f, 1};
  engine::DrawItem2D text;
  text.kind = engine::DrawItem2D::Kind::Text;
  text.text = "PLAY";
  text.min = panel.min;
  text.max = panel.max;
  text.fontSize = 40;
  text.color = {1, 1, 1, 1};
  // The order matters: the panel has to come before the text that is expected to show on top of
  // it.
  list.items.insert(list.items.end(), {spr, panel, text});

  const Image img = Draw("ui");

  const Image::Pixel r = img.At(80, 50), g = img.At(240, 50);
  EXPECT_GT(r.r, 220) << "the plain button should keep its red, got " << Describe(r);
  EXPECT_LT(r.g, 70) << "the plain button should keep its red, got " << Describe(r);
  EXPECT_NEAR(g.r, g.g, 3) << "the grayscale button should have no hue, got " << Describe(g);
  EXPECT_NEAR(g.g, g.b, 3) << "the grayscale button should have no hue, got " << Describe(g);
  // The red is 0.95, 0.2, 0.2, or 242, 51, 51 in bytes. Weighted by how bright each channel looks,
  // that gives a grey of about 108.
  EXPECT_NEAR(g.r, 0.299f * 242 + 0.587f * 51 + 0.114f * 51, 6) << "grey should keep the red's brightness";
  // With a radius of 16 the corner's arc is centred at {36, 36}. The centre of pixel 21, 21 is
  // about 20.5 away from it, so it lies outside the rounded shape although it is inside the
  // rectangle.
  const Image::Pixel corner = img.At(21, 21), sky = img.At(10, 10);
  EXPECT_NEAR(corner.b, sky.b, 12) << "a rounded corner should leave the background showing, got " << Describe(corner);
  const Image::Pixel s = img.At(50, 140);
  EXPECT_TRUE(s.g > 240 && s.r < 15 && s.b < 15) << "the sprite should show its green pixels, got " << Describe(s);
  // Dark counts every panel pixel that is not nearly white, blended glyph edges included.
  int white = 0, dark = 0;
  for (int y = 110; y < 170; ++y)
    for (int x = 100; x < 300; ++x) {
      const Image::Pixel p = img.At(x, y);
      (p.r > 200 && p.g > 200 && p.b > 200 ? white : dark)++;
    }
  EXPECT_GT(white, 400) << "the text should put white glyph pixels on the panel";
  EXPECT_GT(dark, white) << "the text should not fill its whole panel";
}

// Small runs of different kinds share a draw (the program that mixes kinds); drawn kind by
// kind instead (the first frame's UI) the picture is the same to the byte, in more draws.
TEST_F(RenderPictureTest, UiItemsDrawnKindByKindGiveTheSamePictureAsMixedDraws) {
  engine::DrawList2D list;
  engine::DrawItem2D panel;
  panel.min = {20, 20};
  panel.max = {110, 60};
  panel.color = {0.1f, 0.2f, 0.6f, 0.9f};
  panel.cornerRadius = 8;
  engine::DrawItem2D label;
  label.kind = engine::DrawItem2D::Kind::Text;
  label.text = "42";
  label.min = panel.min;
  label.max = panel.max;
  label.fontSize = 28;
  label.color = {1, 1, 1, 1};
  label.outlineColor = {0, 0, 0, 1};
  const int sprite = engine::SpriteRegistry::Register("checker", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255,
                                                                         0, 0, 255, 255, 255, 255, 0, 255});
  engine::DrawItem2D icon;
  icon.kind = engine::DrawItem2D::Kind::Sprite;
  icon.spriteId = sprite;
  icon.min = {120, 24};
  icon.max = {152, 56};
  icon.grayscale = true;
  engine::DrawItem2D dot = panel;
  dot.min = {160, 30};
  dot.max = {180, 50};
  dot.cornerRadius = 10;
  // The kind changes from each item to the next: rectangle, text, sprite, rectangle, text. That
  // gives the unmixed way the most switches, so sharing draws makes a visible difference.
  list.items = {panel, label, icon, dot, label};
  // Moves only the second copy of the label, since the list holds copies of the items.
  list.items.back().min = {150, 60};
  list.items.back().max = {240, 100};

  engine::UiPass pass;
  std::string error;
  ASSERT_TRUE(pass.Init(error)) << error;
  engine::GlTextures textures;
  Image pictures[2];
  int draws[2] = {};
  // Round 0 draws kind by kind and round 1 mixes kinds; the same number picks the slot for the
  // picture and the draw count.
  for (int mixed = 0; mixed < 2; ++mixed) {
    // Both rounds must start from the same cleared background. The panel is only 0.9 opaque, so
    // whatever lies behind it shows in the bytes compared below.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, enginetest::GlHarness::kWidth, enginetest::GlHarness::kHeight);
    glClearColor(0.3f, 0.5f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Set before Prepare(), so that preparing and drawing both run in the chosen mode.
    pass.SetMixKinds(mixed == 1);
    pass.Prepare(list);
    pass.Draw(enginetest::GlHarness::kWidth, enginetest::GlHarness::kHeight, textures);
    draws[mixed] = pass.drawCalls();
    pictures[mixed] = engine::ReadFramebuffer(enginetest::GlHarness::kWidth, enginetest::GlHarness::kHeight);
  }
  EXPECT_LT(draws[1], draws[0]) << "kinds share draws when mixed";
  EXPECT_TRUE(pictures[0].rgba == pictures[1].rgba) << "the same picture either way";
  // The icon spans 120 to 152 and 24 to 56, so this is its middle.
  const Image::Pixel p = pictures[0].At(136, 40);
  EXPECT_TRUE(p.r == p.g && p.g == p.b) << "the grayscale icon has no hue, got " << Describe(p);
}

TEST_F(RenderPictureTest, ParticlesAreDrawnAsSoftPuffsFacingTheCamera) {
  RenderSettings::Current().fog = false;
  engine::Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
  GameObject* fx = GameObject::Create("fx");
  fx->transform()->SetPosition({1, 0, 0});
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  ps->startSpeed = 0;
  ps->startSize = 1.0f;
  ps->startLifetime = 5;
  ps->startColor = {1, 0.1f, 0.1f, 1};
  ps->rateOverTime = 0;
  // With no start speed the three puffs stay stacked at the effect's position, so their middle can
  // be found by projecting that one point.
  ps->Emit(3);
  GameObject* stopped = GameObject::Create("off");
  stopped->transform()->SetPosition({-1, 0, 0});
  auto* hidden = stopped->AddComponent<engine::ParticleSystem>();
  hidden->startSpeed = 0;
  hidden->startColor = {1, 0.1f, 0.1f, 1};
  // Emitted while the object is still active, so there are living particles that would show if the
  // inactive effect were drawn.
  hidden->Emit(3);
  stopped->SetActive(false);

  const Image img = Draw("particles");

  EXPECT_EQ(enginetest::GlHarness::Get().renderer->stats().particles, 3) << "the active system's particles should be drawn";
  const Image::Pixel centre = At(img, cam->WorldToScreenPoint({1, 0, 0}));
  EXPECT_GT(centre.r, centre.b + 100) << "a puff's middle should show the particle colour, got " << Describe(centre);
  // A puff of size 1 centred at x = 1 ends at 1.5, so this point lies just inside its rim.
  const Image::Pixel rim = At(img, cam->WorldToScreenPoint({1.45f, 0, 0}));
  EXPECT_LT(rim.r - rim.b, centre.r - centre.b) << "a puff should fade toward its rim, got " << Describe(rim);
  const Image::Pixel off = At(img, cam->WorldToScreenPoint({-1, 0, 0}));
  EXPECT_LT(off.r, off.b) << "particles of an inactive object should not be drawn, got " << Describe(off);
}

TEST_F(RenderPictureTest, WaterIsTranslucentBlueOverWhatLiesBelow) {
  RenderSettings::Current().fog = false;
  engine::Camera* cam = MakeCamera({0, 4, -6}, {0, 0, 0});
  AddShape(PrimitiveType::Plane, {0, -1, 0}, {30, 1, 30}, {0.85f, 0.75f, 0.55f, 1});  // sandy floor
  // The box is centred at -0.7 with a half height of 0.5, so its top is at -0.2, just under the
  // water at 0. That top is the point read below.
  AddShape(PrimitiveType::Box, {0, -0.7f, 0}, glm::vec3(1), {1, 0.1f, 0.1f, 1});     // a red box under water
  GameObject* water = GameObject::Create("water");
  auto* w = water->AddComponent<engine::WaterSurface>();
  w->size = {20, 20};
  w->color.a = 0.6f;

  const Image img = Draw("water");

  const Image::Pixel floor = At(img, cam->WorldToScreenPoint({2.5f, 0, 1}));
  EXPECT_GT(floor.b, floor.r + 30) << "the water should tint the floor blue, got " << Describe(floor);
  const Image::Pixel box = At(img, cam->WorldToScreenPoint({0, -0.2f, 0}));
  // Compares red minus blue in both places: the water tints floor and box alike, so the extra red
  // has to come from the box.
  EXPECT_GT(box.r - box.b, floor.r - floor.b + 25)
      << "the red box should show through the water, got " << Describe(box) << " vs floor " << Describe(floor);
}

// Open water (nothing under it to see through) is drawn before the meshes and without the
// depth test; what stands above it must still cover it, and what lies under the surface must
// still show through the translucent water around it.
TEST_F(RenderPictureTest, WhatStandsAboveOpenWaterCoversItAndWhatLiesUnderItShowsThrough) {
  RenderSettings::Current().fog = false;
  engine::Camera* cam = MakeCamera({0, 5, -7}, {0, 0, 0});
  // Spans heights 1 to 2, clear of the water. There is no sea floor in this scene, so away from
  // the two boxes nothing lies under the surface.
  AddShape(PrimitiveType::Box, {-2, 1.5f, 0}, glm::vec3(1), {1, 0.1f, 0.1f, 1});   // hovering over the water
  AddShape(PrimitiveType::Box, {2, -0.7f, 0}, glm::vec3(1), {1, 0.1f, 0.1f, 1});   // under the surface
  GameObject* water = GameObject::Create("water");
  auto* w = water->AddComponent<engine::WaterSurface>();
  w->size = {30, 30};
  w->color.a = 0.6f;

  const Image img = Draw("water_above_and_under");

  const Image::Pixel above = At(img, cam->WorldToScreenPoint({-2, 2, 0}));
  EXPECT_GT(above.r, above.b + 80) << "the box over the water shows in full, got " << Describe(above);
  const Image::Pixel open = At(img, cam->WorldToScreenPoint({-5, 0, 3}));
  EXPECT_GT(open.b, open.r + 30) << "open water away from both boxes is blue, got " << Describe(open);
  const Image::Pixel under = At(img, cam->WorldToScreenPoint({2, -0.2f, 0}));
  EXPECT_GT(under.r - under.b, open.r - open.b + 25)
      << "the box under the surface shows through the water, got " << Describe(under) << " vs " << Describe(open);
  // With the check before it this sets an order of redness: the box above the water, then the one
  // under it, then open water.
  EXPECT_LT(under.r - under.b, above.r - above.b) << "but tinted by it, got " << Describe(under);
}

TEST_F(RenderPictureTest, WaterFoamsWhereItMeetsABoxStandingInIt) {
  RenderSettings::Current().fog = false;
  engine::Camera* cam = MakeCamera({0, 6, -7}, {0, 0, 0});
  AddShape(PrimitiveType::Plane, {0, -2, 0}, {30, 1, 30}, {0.2f, 0.25f, 0.3f, 1});  // a dark sea floor
  AddShape(PrimitiveType::Box, {0, 0, 0}, {2, 2, 2}, {0.3f, 0.3f, 0.3f, 1});        // a floor block through the surface
  GameObject* water = GameObject::Create("water");
  auto* w = water->AddComponent<engine::WaterSurface>();
  w->size = {20, 20};
  // A flat surface keeps the waves from changing the water's colour, so any difference between the
  // two pictures comes from the foam.
  w->waveHeight = 0;
  const Image plain = Draw("water without foam");
  // Matches the block drawn above, which is 2 wide and centred at the origin. The mesh is there in
  // both pictures, so it is this entry that brings the foam and not the mesh.
  w->foamBoxes.push_back({{-1, -1, -1}, {1, 1, 1}});
  const Image foamy = Draw("water with foam");

  // Just in front of the block's side, and well away from it.
  const Image::Pixel edge = At(foamy, cam->WorldToScreenPoint({0, 0, -1.1f}));
  // The block's side is at z = -1, so this point is 0.1 in front of it. Reading the same pixel
  // without foam takes the lighting and the floor's colour out of the comparison.
  const Image::Pixel edgeBefore = At(plain, cam->WorldToScreenPoint({0, 0, -1.1f}));
  const Image::Pixel far = At(foamy, cam->WorldToScreenPoint({4, 0, -3}));
  const Image::Pixel farBefore = At(plain, cam->WorldToScreenPoint({4, 0, -3}));
  EXPECT_GT(edge.r, edgeBefore.r + 40) << "the water turns white along the block, got " << Describe(edge) << " vs "
                                       << Describe(edgeBefore);
  EXPECT_NEAR(far.r, farBefore.r, 3) << "and stays as it was away from it, got " << Describe(far);
}

}  // namespace

namespace {

// The automatic resolution scale draws the 3D scene smaller and stretches it; the UI on
// top stays at full resolution (its edges stay sharp to the pixel).
TEST_F(RenderPictureTest, ScaledSceneKeepsThePictureAndTheUiStaysSharp) {
  MakeCamera({0, 3, -6}, {0, 0.5f, 0});
  AddShape(PrimitiveType::Plane, {0, 0, 0}, {30, 1, 30}, {0.7f, 0.7f, 0.7f, 1});
  AddShape(PrimitiveType::Box, {0, 0.5f, 0}, glm::vec3(1.5f), {0.9f, 0.3f, 0.2f, 1});
  engine::DrawItem2D panel;
  panel.min = {40, 40};
  panel.max = {101, 101};  // an odd edge: a stretched picture would blur it
  panel.color = {0.1f, 0.9f, 0.2f, 1};
  ui.items = {panel};
  engine::Renderer& renderer = *enginetest::GlHarness::Get().renderer;

  const Image full = Draw("scale_full");
  EXPECT_EQ(renderer.stats().sceneWidth, enginetest::GlHarness::kWidth);
  renderer.SetSceneScale(0.5f);
  const Image half = Draw("scale_half");
  // The harness hands out a renderer that outlives this test's scene, so the scale is put back
  // before any check. The stats below still tell of the half-size picture, because nothing has
  // been drawn since.
  renderer.SetSceneScale(1.0f);
  EXPECT_EQ(renderer.stats().sceneWidth, enginetest::GlHarness::kWidth / 2);
  EXPECT_EQ(renderer.stats().sceneHeight, enginetest::GlHarness::kHeight / 2);

  // The same scene: every pixel near its full-resolution colour, away from edges.
  double difference = 0;
  for (int y = 0; y < enginetest::GlHarness::kHeight; ++y)
    for (int x = 0; x < enginetest::GlHarness::kWidth; ++x) {
      const Image::Pixel a = full.At(x, y), b = half.At(x, y);
      difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  // Divides by three channels times the number of pixels. A mean lets the few pixels along blurred
  // edges differ a lot while the picture as a whole must stay close.
  difference /= 3.0 * enginetest::GlHarness::kWidth * enginetest::GlHarness::kHeight;
  EXPECT_LT(difference, 6.0) << "mean difference per channel between full and half resolution";
  // The box is 1.5 wide and centred at height 0.5, so this point is on its front face at z =
  // -0.75.
  EXPECT_GT(At(half, engine::Camera::main()->WorldToScreenPoint({0, 0.75f, -0.75f})).r, 150) << "the box still shows";
  // The UI's edge is crisp: the column right inside is fully the panel, the one outside not at all.
  const Image::Pixel inside = half.At(100, 70), outside = half.At(101, 70);
  // The panel ends at x = 101, so column 100 is the last one it covers. Its green is 0.9, about
  // 230 in bytes, and its red about 26, so these limits leave little room for blending with the
  // ground.
  EXPECT_TRUE(inside.g > 220 && inside.r < 40) << Describe(inside);
  EXPECT_GT(outside.r, 120) << "right beside the panel no green bleeds out, got " << Describe(outside);
}

}  // namespace
