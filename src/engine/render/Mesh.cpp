#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

std::atomic<uint64_t> nextMeshId{1};

// Adds the two triangles of the quad a-b-c-d (counter-clockwise around the outward normal).
void AddQuad(std::vector<uint32_t>& idx, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  idx.insert(idx.end(), {a, b, c, a, c, d});
}

// A (columns + 1) x (rows + 1) grid of vertices joined into quads; `vertex(i, j)` gives
// the vertex at column i and row j, with columns advancing counter-clockwise around the
// outward normal relative to rows.
template <class F>
void AddGrid(Mesh& m, int columns, int rows, F&& vertex) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) m.vertices.push_back(vertex(i, j));
  const auto stride = static_cast<uint32_t>(columns + 1);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const uint32_t a = base + j * stride + i;
      AddQuad(m.indices, a, a + 1, a + 1 + stride, a + stride);
    }
}

// A disc of `segments` at height y facing +y (up) or -y.
void AddDisc(Mesh& m, float radius, float y, int segments, bool up) {
  const auto center = static_cast<uint32_t>(m.vertices.size());
  const glm::vec3 n(0, up ? 1 : -1, 0);
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int i = 0; i <= segments; ++i) {
    const float a = glm::two_pi<float>() * i / segments;
    const float s = std::sin(a), c = std::cos(a);
    m.vertices.push_back({{radius * s, y, radius * c}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * c}});
  }
  // Angle a runs from +z toward +x, which is clockwise seen from above (+y).
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = center + 1 + i, b = a + 1;
    if (up)
      m.indices.insert(m.indices.end(), {center, a, b});
    else
      m.indices.insert(m.indices.end(), {center, b, a});
  }
}

glm::vec3 RingPoint(float angle) { return {std::sin(angle), 0, std::cos(angle)}; }

// The unit vector at an azimuth and an angle from +y. At a pole the ring shrinks to exactly
// nothing, so the pole's triangles are truly degenerate instead of slightly inside out.
glm::vec3 PolarPoint(float azimuth, float polar, bool pole) {
  if (pole) return {0, std::cos(polar) > 0 ? 1.0f : -1.0f, 0};
  return RingPoint(azimuth) * std::sin(polar) + glm::vec3(0, std::cos(polar), 0);
}

// Merges vertices with the same position and normal (the seams where grids meet), so each
// is shaded once per draw.
void Weld(Mesh& m) {
  struct Key {
    float v[6];
    bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof(v)) == 0; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint32_t bits[6];
      std::memcpy(bits, k.v, sizeof(bits));
      size_t h = 0;
      for (uint32_t b : bits) h = h * 1000003u ^ b;
      return h;
    }
  };
  std::unordered_map<Key, uint32_t, KeyHash> index;
  std::vector<MeshVertex> kept;
  std::vector<uint32_t> remap(m.vertices.size());
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const MeshVertex& v = m.vertices[i];
    const Key k{{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z}};
    auto [it, inserted] = index.try_emplace(k, static_cast<uint32_t>(kept.size()));
    if (inserted) kept.push_back(v);
    remap[i] = it->second;
  }
  for (uint32_t& i : m.indices) i = remap[i];
  m.vertices = std::move(kept);
}

// A box with its edges cut at 45 degrees, each vertex carrying its face's normal: the
// bevels shade as a soft rounded edge from the same 24 corners a plain box has.
Mesh BeveledBox(const glm::vec3& h, float r) {
  Mesh m;
  const glm::vec3 inner = h - r;
  // The vertex of face (axis, sign) nearest the box corner with signs `c`.
  auto vertex = [&](int axis, float sign, glm::vec3 c) -> uint32_t {
    c[axis] = sign;
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const int slot = (axis * 2 + (sign > 0)) * 4 + (c[a] > 0) * 2 + (c[b] > 0);
    return static_cast<uint32_t>(slot);
  };
  m.vertices.resize(24);
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f})
      for (float ca : {-1.0f, 1.0f})
        for (float cb : {-1.0f, 1.0f}) {
          glm::vec3 c(0), n(0);
          c[(axis + 1) % 3] = ca;
          c[(axis + 2) % 3] = cb;
          n[axis] = sign;
          glm::vec3 p = c * inner;  // inset from the edges by the radius...
          p[axis] = sign * h[axis];  // ...on the face's plane
          m.vertices[vertex(axis, sign, c)] = {p, n, {ca * 0.5f + 0.5f, cb * 0.5f + 0.5f}};
        }
  // Triangles, each turned afterwards to wind around its outward side (the box is convex).
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); };
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {  // the flat faces
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      glm::vec3 c00(0), c10(0), c11(0), c01(0);
      c00[a] = -1, c00[b] = -1, c10[a] = 1, c10[b] = -1, c11[a] = 1, c11[b] = 1, c01[a] = -1, c01[b] = 1;
      tri(vertex(axis, sign, c00), vertex(axis, sign, c10), vertex(axis, sign, c11));
      tri(vertex(axis, sign, c00), vertex(axis, sign, c11), vertex(axis, sign, c01));
    }
  for (int axis = 0; axis < 3; ++axis) {  // the bevels along the edges parallel to `axis`
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    for (float sa : {-1.0f, 1.0f})
      for (float sb : {-1.0f, 1.0f}) {
        glm::vec3 lo(0), hi(0);
        lo[a] = hi[a] = sa;
        lo[b] = hi[b] = sb;
        lo[axis] = -1;
        hi[axis] = 1;
        const uint32_t p = vertex(a, sa, lo), q = vertex(a, sa, hi), r2 = vertex(b, sb, hi), s2 = vertex(b, sb, lo);
        tri(p, q, r2);
        tri(p, r2, s2);
      }
  }
  for (float sx : {-1.0f, 1.0f})  // the corners
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        const glm::vec3 c(sx, sy, sz);
        tri(vertex(0, sx, c), vertex(1, sy, c), vertex(2, sz, c));
      }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                    c = m.vertices[m.indices[t + 2]].position;
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
  return m;
}

Mesh Finish(Mesh m, std::string name) {
  m.name = std::move(name);
  m.RecalculateBounds();
  return m;
}

}  // namespace

Mesh::Mesh() : id_(nextMeshId++) {}
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices(o.vertices), indices(o.indices), subMeshes(o.subMeshes), bounds(o.bounds),
      simpler(o.simpler), simplerBeyond(o.simplerBeyond), convex(o.convex), id_(nextMeshId++) {}
Mesh& Mesh::operator=(const Mesh& o) {
  name = o.name;
  vertices = o.vertices;
  indices = o.indices;
  subMeshes = o.subMeshes;
  bounds = o.bounds;
  simpler = o.simpler;
  simplerBeyond = o.simplerBeyond;
  MarkModified();
  convex = o.convex;
  return *this;
}

void Mesh::MarkModified() {
  id_ = nextMeshId++;
  convex = false;
}

SubMesh Mesh::GetSubMesh(int i) const {
  if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  return subMeshes[std::clamp(i, 0, static_cast<int>(subMeshes.size()) - 1)];
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  bounds.min = bounds.max = vertices[0].position;
  for (const auto& v : vertices) {
    bounds.min = glm::min(bounds.min, v.position);
    bounds.max = glm::max(bounds.max, v.position);
  }
}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
  static std::mutex mutex;
  static std::array<std::shared_ptr<const Mesh>, 7> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[static_cast<size_t>(type)];
  if (!slot) slot = std::make_shared<const Mesh>(Meshes::Build(type));
  return slot;
}

namespace Meshes {

Mesh Box(const glm::vec3& size) {
  Mesh m;
  const glm::vec3 h = size * 0.5f;
  // For each face: its normal and two tangents u, v with u x v = normal.
  const glm::vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    const glm::vec3 n = f[0], u = f[1], v = f[2];
    AddGrid(m, 1, 1, [&](int i, int j) {
      const float su = i ? 1.0f : -1.0f, sv = j ? 1.0f : -1.0f;
      return MeshVertex{(n + u * su + v * sv) * h, n, {float(i), float(j)}};
    });
  }
  m.convex = true;
  return Finish(std::move(m), "Box");
}

Mesh RoundedBox(const glm::vec3& size, float radius, int segments) {
  const glm::vec3 h = size * 0.5f;
  const float r = std::min({radius, h.x, h.y, h.z});
  if (r <= 0) return Box(size);
  Mesh m = segments <= 1 ? BeveledBox(h, r) : Mesh();
  // Beyond this distance the rounding is thinner than a pixel of a 720-line picture.
  m.simpler = std::make_shared<const Mesh>(Box(size));
  m.simplerBeyond = r * 600.0f;
  m.convex = true;  // and its stand-in, the box, encloses it
  if (segments <= 1) return Finish(std::move(m), "RoundedBox");
  const glm::vec3 inner = h - r;
  // Grid coordinates along a face axis from -1 to 1: a quarter arc, the flat span, an arc.
  std::vector<float> arc;
  for (int i = 0; i <= segments; ++i) arc.push_back(std::sin(glm::half_pi<float>() * i / segments));
  const glm::vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  const int count = 2 * (segments + 1);
  // Signed offset along an axis of half extent `in + r`: the arc's share beyond `in`.
  auto coord = [&](int k, float in) {
    if (k <= segments) return -in - r * (1.0f - arc[k]);  // -h .. -in
    return in + r * arc[k - segments - 1];                 // in .. h
  };
  for (const auto& f : faces) {
    const glm::vec3 n = f[0], u = f[1], v = f[2];
    const float inU = glm::dot(glm::abs(u), inner), inV = glm::dot(glm::abs(v), inner);
    const float hn = glm::dot(glm::abs(n), h);
    AddGrid(m, count - 1, count - 1, [&](int i, int j) {
      const glm::vec3 p = n * hn + u * coord(i, inU) + v * coord(j, inV);
      const glm::vec3 core = glm::clamp(p, -inner, inner);
      const glm::vec3 dir = glm::normalize(p - core);
      const glm::vec2 uv(float(i) / (count - 1), float(j) / (count - 1));
      return MeshVertex{core + dir * r, dir, uv};
    });
  }
  Weld(m);
  return Finish(std::move(m), "RoundedBox");
}

Mesh Sphere(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  Mesh m;
  // Rows from the bottom pole (j = 0) up; columns around y.
  AddGrid(m, segments, rings, [&](int i, int j) {
    const float polar = glm::pi<float>() * (rings - j) / rings;
    const float az = glm::two_pi<float>() * i / segments;
    const glm::vec3 n = PolarPoint(az, polar, j == 0 || j == rings);
    return MeshVertex{n * radius, n, {float(i) / segments, float(j) / rings}};
  });
  return Finish(std::move(m), "Sphere");
}

Mesh Capsule(float radius, float height, int segments, int capRings) {
  segments = std::max(3, segments);
  capRings = std::max(1, capRings);
  const float half = std::max(0.0f, height * 0.5f - radius);
  Mesh m;
  // Rows from the bottom pole up: the bottom cap to its equator, then the top cap from its
  // equator to the pole; the quad row between the two equators is the straight side.
  const int rows = 2 * capRings + 1;
  AddGrid(m, segments, rows, [&](int i, int j) {
    const int down = rows - j;  // rows counted from the top pole
    const bool top = down <= capRings;
    const int k = top ? down : down - 1;  // ring index on a sphere of 2 * capRings rings
    const float polar = glm::half_pi<float>() * k / capRings;
    const float az = glm::two_pi<float>() * i / segments;
    const glm::vec3 n = PolarPoint(az, polar, j == 0 || j == rows);
    const glm::vec3 p = n * radius + glm::vec3(0, top ? half : -half, 0);
    return MeshVertex{p, n, {float(i) / segments, 0.5f + p.y / std::max(height, 1e-6f)}};
  });
  return Finish(std::move(m), "Capsule");
}

Mesh Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  const float half = height * 0.5f;
  Mesh m;
  AddGrid(m, segments, 1, [&](int i, int j) {
    const glm::vec3 n = RingPoint(glm::two_pi<float>() * i / segments);
    return MeshVertex{n * radius + glm::vec3(0, j ? half : -half, 0), n, {float(i) / segments, float(j)}};
  });
  AddDisc(m, radius, half, segments, true);
  AddDisc(m, radius, -half, segments, false);
  return Finish(std::move(m), "Cylinder");
}

Mesh Cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  const float half = height * 0.5f;
  const float slope = radius / std::max(height, 1e-6f);
  Mesh m;
  // The base ring with smooth normals, then one apex vertex per side triangle, its normal
  // halfway round the triangle, so the point does not pinch the shading.
  for (int i = 0; i <= segments; ++i) {
    const glm::vec3 dir = RingPoint(glm::two_pi<float>() * i / segments);
    m.vertices.push_back({dir * radius + glm::vec3(0, -half, 0), glm::normalize(dir + glm::vec3(0, slope, 0)),
                          {float(i) / segments, 0}});
  }
  for (int i = 0; i < segments; ++i) {
    const glm::vec3 dir = RingPoint(glm::two_pi<float>() * (i + 0.5f) / segments);
    m.vertices.push_back({{0, half, 0}, glm::normalize(dir + glm::vec3(0, slope, 0)), {(i + 0.5f) / segments, 1}});
    const auto base = static_cast<uint32_t>(i), apex = static_cast<uint32_t>(segments + 1 + i);
    m.indices.insert(m.indices.end(), {base, base + 1, apex});
  }
  AddDisc(m, radius, -half, segments, false);
  return Finish(std::move(m), "Cone");
}

Mesh Plane(const glm::vec2& size, int subdivisions) {
  subdivisions = std::max(1, subdivisions);
  Mesh m;
  // Columns along +x, rows along -z: x cross -z = +y.
  AddGrid(m, subdivisions, subdivisions, [&](int i, int j) {
    const float u = float(i) / subdivisions, v = float(j) / subdivisions;
    return MeshVertex{{(u - 0.5f) * size.x, 0, (0.5f - v) * size.y}, {0, 1, 0}, {u, v}};
  });
  return Finish(std::move(m), "Plane");
}

Mesh Build(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box: return Box();
    case PrimitiveType::RoundedBox: return RoundedBox();
    case PrimitiveType::Capsule: return Capsule();
    case PrimitiveType::Sphere: return Sphere();
    case PrimitiveType::Cylinder: return Cylinder();
    case PrimitiveType::Cone: return Cone();
    case PrimitiveType::Plane: return Plane();
  }
  return Box();
}

}  // namespace Meshes

MeshBuilder& MeshBuilder::Append(const Mesh& part, const glm::mat4& placement, int slot) {
  slot = std::max(0, slot);
  if (static_cast<int>(slotVertices_.size()) <= slot) {
    slotVertices_.resize(slot + 1);
    slotIndices_.resize(slot + 1);
  }
  auto& verts = slotVertices_[slot];
  auto& idx = slotIndices_[slot];
  const auto base = static_cast<uint32_t>(verts.size());
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placement)));
  // A mirroring placement turns the winding inside out; swap two corners to keep it outward.
  const bool mirrored = glm::determinant(glm::mat3(placement)) < 0;
  for (const auto& v : part.vertices)
    verts.push_back({glm::vec3(placement * glm::vec4(v.position, 1)), glm::normalize(normalMatrix * v.normal), v.uv});
  for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
    const uint32_t a = part.indices[t], b = part.indices[t + 1], c = part.indices[t + 2];
    if (mirrored)
      idx.insert(idx.end(), {base + a, base + c, base + b});
    else
      idx.insert(idx.end(), {base + a, base + b, base + c});
  }
  return *this;
}

Mesh MeshBuilder::Build(std::string name) const {
  Mesh m;
  for (size_t s = 0; s < slotVertices_.size(); ++s) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    SubMesh sub{static_cast<uint32_t>(m.indices.size()), static_cast<uint32_t>(slotIndices_[s].size())};
    m.vertices.insert(m.vertices.end(), slotVertices_[s].begin(), slotVertices_[s].end());
    for (uint32_t i : slotIndices_[s]) m.indices.push_back(base + i);
    m.subMeshes.push_back(sub);
  }
  return Finish(std::move(m), std::move(name));
}

}  // namespace engine
