#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/MeshSnapshot.h"

namespace {

using engine::Mesh;
using engine::SnapshotPart;

// The square [-1, 1]^2 in the z = `depth` plane, facing +z, cut into slivers: a fan from one
// corner to points along the two far sides, so most edges are long and nearly level with
// the rows or the columns of the picture.
std::shared_ptr<Mesh> SliverSquare(float depth = 0, int cuts = 48) {
  auto mesh = std::make_shared<Mesh>();
  auto add = [&](float x, float y) {
    engine::MeshVertex v;
    v.position = {x, y, depth};
    v.normal = {0, 0, 1};
    mesh->vertices.push_back(v);
    return static_cast<uint32_t>(mesh->vertices.size() - 1);
  };
  const uint32_t corner = add(-1, -1);
  std::vector<uint32_t> rim;
  for (int i = 0; i <= cuts; ++i) rim.push_back(add(-1 + 2.0f * i / cuts, 1));       // along the top
  for (int i = 1; i <= cuts; ++i) rim.push_back(add(1, 1 - 2.0f * i / cuts));        // down the right side
  for (size_t i = 0; i + 1 < rim.size(); ++i) mesh->indices.insert(mesh->indices.end(), {corner, rim[i + 1], rim[i]});
  mesh->RecalculateBounds();
  return mesh;
}

SnapshotPart Part(std::shared_ptr<const Mesh> mesh, glm::vec4 color, glm::mat4 model = glm::mat4(1)) {
  SnapshotPart p;
  p.mesh = std::move(mesh);
  p.model = model;
  p.slotColors = {color};
  return p;
}

struct Slivers {
  float turnDegrees;  // the square turned in its plane
  int supersample;
};

class MeshSnapshotSliverTest : public ::testing::TestWithParam<Slivers> {};

// However thin the triangles and however their edges lie, the square is drawn whole: every
// pixel well inside it fully covered, every pixel well outside it left clear.
TEST_P(MeshSnapshotSliverTest, ThinTrianglesCoverTheirShapeWithoutHoles) {
  const Slivers c = GetParam();
  const float turn = glm::radians(c.turnDegrees);
  const glm::mat4 model = glm::rotate(glm::mat4(1), turn, {0, 0, 1});
  engine::SnapshotView view;
  view.yawDegrees = 0;
  view.pitchDegrees = 0;
  view.margin = 0.1f;
  view.supersample = c.supersample;
  constexpr int kSize = 72;
  const std::vector<uint8_t> rgba = engine::RenderSnapshot({Part(SliverSquare(), {1, 1, 1, 1}, model)}, kSize, kSize, view);
  ASSERT_EQ(rgba.size(), static_cast<size_t>(kSize * kSize * 4));
  // The square's corners turned: the snapshot fits their extent into the picture.
  const float reach = std::abs(std::cos(turn)) + std::abs(std::sin(turn));
  const float pixelsPerUnit = kSize * (1 - 2 * view.margin) / (2 * reach);
  int inside = 0, outside = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const glm::vec2 onPicture((x + 0.5f - kSize / 2.0f) / pixelsPerUnit, -(y + 0.5f - kSize / 2.0f) / pixelsPerUnit);
      const glm::vec2 inSquare(std::cos(turn) * onPicture.x + std::sin(turn) * onPicture.y,
                               -std::sin(turn) * onPicture.x + std::cos(turn) * onPicture.y);
      const float edge = std::max(std::abs(inSquare.x), std::abs(inSquare.y));
      const uint8_t alpha = rgba[static_cast<size_t>(y * kSize + x) * 4 + 3];
      if (edge < 1 - 1.5f / pixelsPerUnit) {
        ++inside;
        EXPECT_EQ(alpha, 255) << "pixel " << x << "," << y << " inside the square";
      } else if (edge > 1 + 1.5f / pixelsPerUnit) {
        ++outside;
        EXPECT_EQ(alpha, 0) << "pixel " << x << "," << y << " outside the square";
      }
    }
  EXPECT_GT(inside, kSize * kSize / 4);
  EXPECT_GT(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(Turns, MeshSnapshotSliverTest,
                         ::testing::Values(Slivers{0, 3}, Slivers{0, 1}, Slivers{0.4f, 3}, Slivers{3, 3}, Slivers{30, 2},
                                           Slivers{44.3f, 3}, Slivers{89.7f, 3}, Slivers{123, 1}, Slivers{181, 4}));

// Where two squares overlap, the nearer one shows, whichever is drawn first.
TEST(MeshSnapshotTest, TheNearerSurfaceShowsWhateverTheDrawingOrder) {
  const glm::vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
  const SnapshotPart nearRed = Part(SliverSquare(0.5f, 4), red);
  const SnapshotPart farBlue = Part(SliverSquare(-0.5f, 4), blue, glm::translate(glm::mat4(1), {0.8f, 0, 0}));
  engine::SnapshotView view;
  view.yawDegrees = 0;
  view.pitchDegrees = 0;
  constexpr int kW = 60, kH = 40;
  for (const auto& parts : {std::vector<SnapshotPart>{nearRed, farBlue}, std::vector<SnapshotPart>{farBlue, nearRed}}) {
    const std::vector<uint8_t> rgba = engine::RenderSnapshot(parts, kW, kH, view);
    auto pixel = [&](int x, int y) { return &rgba[static_cast<size_t>(y * kW + x) * 4]; };
    const uint8_t* overlap = pixel(kW / 2, kH / 2);  // both squares cover the middle
    EXPECT_GT(overlap[0], 100);
    EXPECT_EQ(overlap[2], 0) << "the far square is hidden where the near one is";
    const uint8_t* farOnly = pixel(kW - 11, kH / 2);
    EXPECT_EQ(farOnly[0], 0);
    EXPECT_GT(farOnly[2], 100) << "beside the near square the far one shows";
    EXPECT_EQ(farOnly[3], 255);
  }
}

}  // namespace
