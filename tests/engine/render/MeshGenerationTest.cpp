/*
 * Checks the generated meshes: their counts and bounds, the winding of their triangles, their
 * normals, and how parts are joined into one mesh. Expected counts are written as sums that follow
 * each shape's construction, so a change in tessellation shows up as a wrong term. Winding is
 * tested by comparing each triangle's cross product with its vertex normals. The last tests cover
 * the plain box a rounded box carries for use at a distance, and the sharing and ids of built-in
 * meshes.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"

using engine::Mesh;
using engine::PrimitiveType;
namespace Meshes = engine::Meshes;

namespace {

struct Expectation {
  const char* name;
  Mesh mesh;
  // Counts include the repeated seam: a sphere of 20 columns has 21 vertices in each of its 13
  // rows, 273 in all. The cylinder has 21 * 2 for its side and 22 for each disc, 86 together.
  size_t vertices;
  // Three per triangle. The capsule with 5 rings per cap has 5 + 1 + 5 = 11 rows of 16 cells,
  // which makes 16 * 11 * 6 = 1056.
  size_t indices;
  glm::vec3 min, max;
};

TEST(MeshGenerationTest, PrimitivesHaveTheirCountsAndFitTheirSize) {
  // Grids of (columns + 1) x (rows + 1) vertices, six indices per cell; discs add a centre
  // and a closed ring, three indices per segment.
  const Expectation cases[] = {
      {"box", Meshes::Box(), 24, 36, glm::vec3(-0.5f), glm::vec3(0.5f)},
      {"sphere", Meshes::Sphere(0.5f, 20, 12), 21 * 13, 20 * 12 * 6, glm::vec3(-0.5f), glm::vec3(0.5f)},
      {"capsule", Meshes::Capsule(0.5f, 2, 16, 5), 17 * 12, 16 * 11 * 6, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cylinder", Meshes::Cylinder(0.5f, 2, 20), 21 * 2 + 2 * 22, 20 * 6 + 2 * 20 * 3, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", Meshes::Cone(0.5f, 1, 20), 21 + 20 + 22, 20 * 3 + 20 * 3, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"plane", Meshes::Plane({1, 1}, 4), 25, 16 * 6, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
      // Three segments: a grid of 8 x 8 per face, the 80 points along the seams shared.
      {"rounded box", Meshes::RoundedBox(glm::vec3(1), 0.1f, 3), 6 * 8 * 8 - 80, 6 * 7 * 7 * 6, glm::vec3(-0.5f),
       glm::vec3(0.5f)},
      // One segment: the 24 corners of a box; 6 faces and 12 bevels of two triangles, 8 corners.
      {"bevelled box", Meshes::RoundedBox({2, 1, 1}, 0.1f, 1), 24, (12 + 24 + 8) * 3, {-1, -0.5f, -0.5f},
       {1, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mesh.vertices.size(), c.vertices) << c.name << " should have its vertex count";
    EXPECT_EQ(c.mesh.indices.size(), c.indices) << c.name << " should have its index count";
    // The round shapes use 20 or 16 columns, both multiples of four, which lets them have vertices
    // at the full radius on x and z alike and so reach their bounds.
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(c.mesh.bounds.min[a], c.min[a], 1e-4f) << c.name << " should reach its lower bound on axis " << a;
      EXPECT_NEAR(c.mesh.bounds.max[a], c.max[a], 1e-4f) << c.name << " should reach its upper bound on axis " << a;
    }
  }
}

TEST(MeshGenerationTest, TrianglesWindAroundTheirOutwardNormals) {
  // Relies on the enum's values running without gaps up to Plane; a type placed after Plane would
  // not be tested here.
  for (int t = 0; t <= static_cast<int>(PrimitiveType::Plane); ++t) {
    const Mesh m = Meshes::Build(static_cast<PrimitiveType>(t));
    int wrong = 0, degenerate = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const auto& a = m.vertices[m.indices[i]];
      const auto& b = m.vertices[m.indices[i + 1]];
      const auto& c = m.vertices[m.indices[i + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      // A triangle without area has no direction, and its zero dot product would count as wrong
      // below.
      if (glm::length(face) < 1e-9f) {
        ++degenerate;  // the rows at a sphere's poles
        continue;
      }
      // On curved shapes the three normals differ from the flat face's, so their sum stands for
      // the side that faces out.
      if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << m.name << ": every triangle should wind counter-clockwise around its normal";
    // A sphere of 20 columns and 12 rows has 20 flat triangles at each pole, 40 of 480, against a
    // limit of 80.
    EXPECT_LE(degenerate, m.triangleCount() / 6) << m.name << " should be mostly real triangles";
    for (const auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << m.name << " normals should be unit length";
  }
}

TEST(MeshGenerationTest, NormalsPointAwayFromTheCentreOfClosedShapes) {
  // The test needs shapes centred on the origin. The plane cannot be in the list: it lies at y =
  // 0, where its normal and position give a product of 0.
  for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::RoundedBox,
                          PrimitiveType::Cylinder}) {
    const Mesh m = Meshes::Build(t);
    for (const auto& v : m.vertices)
      ASSERT_GT(glm::dot(v.normal, v.position), 0) << m.name << " should have outward normals";
  }
}

TEST(MeshGenerationTest, BuilderJoinsPartsIntoMaterialSlots) {
  const Mesh body = Meshes::Capsule();
  const Mesh head = Meshes::Sphere();
  engine::MeshBuilder builder;
  // The last argument is the material slot. Build groups the indices by slot, so the body and the
  // box, both in slot 1, end up in one sub-mesh.
  builder.Append(head, glm::translate(glm::mat4(1), {0, 1.4f, 0}), 0);
  builder.Append(body, glm::mat4(1), 1);
  // A mirrored part keeps its faces pointing outward.
  builder.Append(Meshes::Box(), glm::scale(glm::translate(glm::mat4(1), {2, 0, 0}), {-1, 1, 1}), 1);
  const Mesh joined = builder.Build("runner");

  ASSERT_EQ(joined.subMeshCount(), 2) << "two slots should give two sub-meshes";
  EXPECT_EQ(joined.GetSubMesh(0).indexCount, head.indices.size()) << "slot 0 should hold the head";
  EXPECT_EQ(joined.GetSubMesh(1).indexCount, body.indices.size() + 36) << "slot 1 should hold the body and the box";
  EXPECT_EQ(joined.GetSubMesh(1).firstIndex, head.indices.size()) << "slot 1 should follow slot 0";
  // The sphere's radius of 0.5 around y = 1.4 reaches 1.9, while the body ends at 1.
  EXPECT_NEAR(joined.bounds.max.y, 1.9f, 1e-4f) << "the head on top should set the joined bounds";
  // Within a slot the parts keep the order in which they were appended, so the box's 36 indices
  // come last.
  const size_t boxStart = joined.GetSubMesh(1).firstIndex + body.indices.size();
  for (size_t i = boxStart; i < joined.indices.size(); i += 3) {
    const auto& a = joined.vertices[joined.indices[i]];
    const auto& b = joined.vertices[joined.indices[i + 1]];
    const auto& c = joined.vertices[joined.indices[i + 2]];
    // Scaling by -1 on one axis reverses the winding, so the builder has to swap it back. One
    // vertex normal is enough here because a box's faces are flat.
    ASSERT_GT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal), 0)
        << "a mirrored part should still wind around its outward normals";
  }
}

TEST(MeshGenerationTest, RoundedBoxesCarryAPlainBoxForTheDistance) {
  const Mesh rounded = Meshes::RoundedBox({0.8f, 0.3f, 0.5f}, 0.05f, 1);
  ASSERT_NE(rounded.simpler, nullptr) << "a rounded box should have a stand-in";
  EXPECT_EQ(rounded.simpler->triangleCount(), 12) << "the stand-in should be a plain box";
  EXPECT_EQ(rounded.simpler->subMeshCount(), rounded.subMeshCount()) << "the stand-in should fill the same slots";
  for (int a = 0; a < 3; ++a)
    EXPECT_NEAR(rounded.simpler->bounds.max[a], rounded.bounds.max[a], 1e-5f) << "the stand-in should be as large";
  EXPECT_NEAR(rounded.simplerBeyond, 30.0f, 1e-3f) << "a 0.05 rounding is below a pixel beyond about 30 units";
  EXPECT_EQ(Meshes::Box().simpler, nullptr) << "a box needs no stand-in";
}

TEST(MeshGenerationTest, SharedPrimitivesAreBuiltOnceAndCopiesGetNewIds) {
  const auto a = Mesh::Primitive(PrimitiveType::Cone);
  // Compares the pointers, so an equal mesh built a second time would fail.
  EXPECT_EQ(a, Mesh::Primitive(PrimitiveType::Cone)) << "the built-in mesh should be shared";
  const Mesh copy = *a;
  // If the id were copied too, a cache keyed by id could not tell the copy from its source, even
  // after one of them is edited.
  EXPECT_NE(copy.id(), a->id()) << "a copy should be a new mesh for the GPU cache";
}

}  // namespace
