#include "engine/render/MeshSnapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

struct ViewVertex {
  glm::vec3 p;  // x, y in samples (y down), z: larger is nearer
  glm::vec3 n;  // view-space normal
};

// The samples: the nearest surface's depth, normal and look so far. Shading waits until
// every triangle is in, so each sample is shaded once, by the surface that shows.
struct Target {
  int w = 0, h = 0;
  std::vector<float> depth;
  std::vector<glm::vec3> normal;
  std::vector<uint32_t> look;  // 1 + index into `looks`; 0 where nothing was drawn
};

struct Look {
  glm::vec4 color;
  glm::vec3 emission;
};

glm::vec4 SlotValue(const std::vector<glm::vec4>& list, int slot) {
  if (list.empty()) return glm::vec4(1);
  return list[std::min<size_t>(static_cast<size_t>(slot), list.size() - 1)];
}

glm::vec3 SlotValue(const std::vector<glm::vec3>& list, int slot) {
  if (list.empty()) return glm::vec3(0);
  return list[std::min<size_t>(static_cast<size_t>(slot), list.size() - 1)];
}

float Edge(const glm::vec2& a, const glm::vec2& b, const glm::vec2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// A soft two-light shading: the key light, a dim fill from below and a rim that keeps dark
// shapes readable on dark tiles.
glm::vec3 Shade(glm::vec3 base, glm::vec3 emission, glm::vec3 n, glm::vec3 light) {
  n = glm::normalize(n);
  const float key = std::max(0.0f, glm::dot(n, light));
  const float fill = 0.25f * std::max(0.0f, -n.y);
  const float rim = 0.25f * std::pow(1.0f - std::abs(n.z), 3.0f);
  const glm::vec3 lit = base * (0.42f + 0.62f * key + fill) + glm::vec3(rim);
  return glm::min(lit + emission, glm::vec3(1));
}

// Narrows [x0, x1] on the row at height py to the samples that the edge a->b (seen with
// the triangle's winding `sign`) may keep, with two samples to spare on each side: the exact
// test of each sample still decides, this only skips the samples that are surely outside.
void NarrowToEdge(const glm::vec2& a, const glm::vec2& b, float sign, float py, int& x0, int& x1) {
  // Edge(a, b, p) * sign = slope * p.x + offset.
  const float slope = -(b.y - a.y) * sign;
  const float offset = ((b.x - a.x) * (py - a.y) + (b.y - a.y) * a.x) * sign;
  if (std::abs(slope) < 0.25f) {  // about level with the row: no cut that rounding could upset
    if (offset < -1e4f) x1 = x0 - 1;
    return;
  }
  const float cross = -offset / slope - 0.5f;  // where the sample centre x + 0.5 meets the edge
  if (!std::isfinite(cross)) return;
  if (slope > 0) {
    if (cross - 2 > static_cast<float>(x0)) x0 = static_cast<int>(std::min(cross - 2, static_cast<float>(x1 + 1)));
  } else if (cross + 2 < static_cast<float>(x1)) {
    x1 = static_cast<int>(std::max(std::floor(cross + 2), static_cast<float>(x0 - 1)));
  }
}

void DrawTriangle(Target& t, const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, uint32_t look) {
  const glm::vec2 pa(a.p), pb(b.p), pc(c.p);
  const float area = Edge(pa, pb, pc);
  if (std::abs(area) < 1e-9f) return;
  const float sign = area > 0 ? 1.0f : -1.0f;
  const int bx0 = std::max(0, static_cast<int>(std::floor(std::min({pa.x, pb.x, pc.x}))));
  const int bx1 = std::min(t.w - 1, static_cast<int>(std::ceil(std::max({pa.x, pb.x, pc.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({pa.y, pb.y, pc.y}))));
  const int y1 = std::min(t.h - 1, static_cast<int>(std::ceil(std::max({pa.y, pb.y, pc.y}))));
  for (int y = y0; y <= y1; ++y) {
    int x0 = bx0, x1 = bx1;
    const float py = y + 0.5f;
    NarrowToEdge(pb, pc, sign, py, x0, x1);
    NarrowToEdge(pc, pa, sign, py, x0, x1);
    NarrowToEdge(pa, pb, sign, py, x0, x1);
    for (int x = x0; x <= x1; ++x) {
      const glm::vec2 p(x + 0.5f, py);
      const float wa = Edge(pb, pc, p) / area;
      if (wa < 0) continue;
      const float wb = Edge(pc, pa, p) / area;
      if (wb < 0) continue;
      const float wc = Edge(pa, pb, p) / area;
      if (wc < 0) continue;
      const float z = wa * a.p.z + wb * b.p.z + wc * c.p.z;
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(t.w) + static_cast<size_t>(x);
      if (z <= t.depth[i]) continue;
      t.depth[i] = z;
      t.normal[i] = wa * a.n + wb * b.n + wc * c.n;
      t.look[i] = look;
    }
  }
}

}  // namespace

std::vector<uint8_t> RenderSnapshot(const std::vector<SnapshotPart>& parts, int width, int height,
                                    const SnapshotView& view) {
  std::vector<uint8_t> out(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4, 0);
  if (width <= 0 || height <= 0) return out;
  // The view: turn the parts so that the camera looks down -z, then fit their extent.
  glm::mat4 turn = glm::rotate(glm::mat4(1), glm::radians(view.pitchDegrees), {1, 0, 0});
  turn = glm::rotate(turn, glm::radians(-view.yawDegrees), {0, 1, 0});
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const SnapshotPart& part : parts) {
    if (!part.mesh) continue;
    const glm::mat4 m = turn * part.model;
    for (const MeshVertex& v : part.mesh->vertices) {
      const glm::vec3 p(m * glm::vec4(v.position, 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  if (lo.x > hi.x) return out;
  const int ss = std::max(1, view.supersample);
  Target t;
  t.w = width * ss;
  t.h = height * ss;
  t.depth.assign(static_cast<size_t>(t.w) * static_cast<size_t>(t.h), -std::numeric_limits<float>::max());
  t.normal.resize(t.depth.size());
  t.look.assign(t.depth.size(), 0);
  std::vector<Look> looks;
  const glm::vec2 extent = glm::max(glm::vec2(hi - lo), glm::vec2(1e-4f));
  const float usable = 1.0f - 2 * std::clamp(view.margin, 0.0f, 0.45f);
  const float scale = std::min(t.w * usable / extent.x, t.h * usable / extent.y);
  const glm::vec2 centre = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
  const glm::vec3 light = glm::normalize(glm::vec3(turn * glm::vec4(view.lightDirection, 0)));
  auto toSamples = [&](const glm::vec3& p) {
    return glm::vec3(t.w * 0.5f + (p.x - centre.x) * scale, t.h * 0.5f - (p.y - centre.y) * scale, p.z);
  };
  for (const SnapshotPart& part : parts) {
    if (!part.mesh) continue;
    const Mesh& mesh = *part.mesh;
    const glm::mat4 m = turn * part.model;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    std::vector<ViewVertex> verts(mesh.vertices.size());
    for (size_t i = 0; i < verts.size(); ++i) {
      verts[i].p = toSamples(glm::vec3(m * glm::vec4(mesh.vertices[i].position, 1)));
      verts[i].n = normalMatrix * mesh.vertices[i].normal;
    }
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const SubMesh sub = mesh.GetSubMesh(s);
      looks.push_back({SlotValue(part.slotColors, s), SlotValue(part.slotEmission, s)});
      const auto look = static_cast<uint32_t>(looks.size());
      const uint32_t end = std::min<uint32_t>(sub.firstIndex + sub.indexCount, static_cast<uint32_t>(mesh.indices.size()));
      for (uint32_t i = sub.firstIndex; i + 2 < end; i += 3)
        DrawTriangle(t, verts[mesh.indices[i]], verts[mesh.indices[i + 1]], verts[mesh.indices[i + 2]], look);
    }
  }
  // Each pixel averages its samples; the colour is weighted by coverage so edges blend.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      glm::vec4 sum(0);
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          const size_t i = static_cast<size_t>(y * ss + sy) * static_cast<size_t>(t.w) + static_cast<size_t>(x * ss + sx);
          if (t.look[i] == 0) continue;  // nothing drawn: adds nothing
          const Look& l = looks[t.look[i] - 1];
          const glm::vec4 c(Shade(glm::vec3(l.color), l.emission, t.normal[i], light), l.color.a);
          sum += glm::vec4(glm::vec3(c) * c.a, c.a);
        }
      sum /= static_cast<float>(ss * ss);
      const glm::vec3 rgb = sum.a > 0 ? glm::vec3(sum) / sum.a : glm::vec3(0);
      uint8_t* px = &out[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
      px[3] = static_cast<uint8_t>(std::lround(std::clamp(sum.a, 0.0f, 1.0f) * 255));
    }
  return out;
}

std::vector<SnapshotPart> SnapshotPartsOf(const GameObject& root) {
  std::vector<SnapshotPart> parts;
  const glm::mat4 toRoot = root.transform()->worldToLocalMatrix();
  for (const MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) {
    if (!r->mesh) continue;
    SnapshotPart part;
    part.mesh = r->mesh;
    part.model = toRoot * r->transform()->localToWorldMatrix();
    for (int s = 0; s < r->mesh->subMeshCount(); ++s) {
      const Material& m = r->MaterialForSlot(s);
      part.slotColors.push_back(glm::vec4(glm::vec3(m.color), 1));
      part.slotEmission.push_back(m.emission);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace engine
