#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct MeshVertex {
  glm::vec3 position{0};
  glm::vec3 normal{0, 1, 0};
  glm::vec2 uv{0};
};

// A range of a mesh's indices drawn with one material slot.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// An axis-aligned box.
struct Bounds {
  glm::vec3 min{0};
  glm::vec3 max{0};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
};

// The built-in shapes. Every one fits the unit cube around its origin unless said otherwise.
enum class PrimitiveType {
  Box,         // 1 x 1 x 1, flat faces
  RoundedBox,  // 1 x 1 x 1 with bevelled, softly shaded edges (radius 0.12)
  Capsule,     // along y: height 2, radius 0.5 (like the runner's body collider)
  Sphere,      // diameter 1
  Cylinder,    // along y: height 2, radius 0.5
  Cone,        // along y: base of radius 0.5 at y = -0.5, apex at y = 0.5
  Plane,       // 1 x 1 in x and z, facing +y
};

// Triangle mesh data on the CPU. Triangles wind counter-clockwise around their outward
// normal (right-hand rule); the renderer takes care of the view's handedness.
class Mesh {
 public:
  Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  // One entry per material slot; a mesh without entries is drawn as one part.
  std::vector<SubMesh> subMeshes;
  Bounds bounds;
  // A cheaper stand-in with the same sub-meshes, drawn instead beyond `simplerBeyond` world
  // units from the camera (times the object's largest scale), where the difference is
  // below a pixel, and always into the shadow map. Null: none.
  std::shared_ptr<const Mesh> simpler;
  float simplerBeyond = 0;
  // A convex solid (a box, a rounded box) whose stand-in encloses it: the sun reaches every
  // part of it that turns toward the sun, so nothing of its own shades it. Set by the
  // builders; MarkModified (the mesh was changed) clears it.
  bool convex = false;

  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh GetSubMesh(int i) const;
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  void RecalculateBounds();
  // Unique for every mesh object and changed by MarkModified (the renderer's GPU cache key).
  uint64_t id() const { return id_; }
  void MarkModified();

  // The shared read-only built-in shapes, built on first use.
  static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);

 private:
  uint64_t id_;
};

// Builders of the built-in shapes with chosen proportions and detail.
namespace Meshes {
Mesh Box(const glm::vec3& size = glm::vec3(1));
// Falls back to a box when `radius` is not positive; `segments` per rounded edge. One
// segment is a bevel with soft shading, as cheap as a box (24 vertices); each further
// segment multiplies the vertices (many small rounded blocks: keep to 1).
Mesh RoundedBox(const glm::vec3& size = glm::vec3(1), float radius = 0.12f, int segments = 1);
Mesh Sphere(float radius = 0.5f, int segments = 20, int rings = 12);
Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int capRings = 5);
Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 20);
Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 20);
Mesh Plane(const glm::vec2& size = glm::vec2(1), int subdivisions = 1);
Mesh Build(PrimitiveType type);
}  // namespace Meshes

// Joins meshes into one, each appended part placed by a matrix and put in a material slot
// (a runner from a capsule body and a sphere head, with the body colour in slot 1).
class MeshBuilder {
 public:
  // Appends `part` transformed by `placement` to slot `slot` (slots are created as needed).
  MeshBuilder& Append(const Mesh& part, const glm::mat4& placement, int slot = 0);
  Mesh Build(std::string name = {}) const;

 private:
  std::vector<std::vector<MeshVertex>> slotVertices_;
  std::vector<std::vector<uint32_t>> slotIndices_;
};

}  // namespace engine
