#include "engine/render/WaterPass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/MeshPass.h"
#include "engine/render/Shaders.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/Transform.h"

namespace engine {

WaterPass::~WaterPass() {
  for (auto& [w, g] : grids_) Free(g);
}

void WaterPass::Free(Grid& g) {
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vertices);
  glDeleteBuffers(1, &g.indices);
  if (g.foamTexture) glDeleteTextures(1, &g.foamTexture);
}

bool WaterPass::PrepareFoam(Grid& g, const WaterSurface& w, float height) {
  g.foam.Update(w.foamBoxes, height);
  if (g.foam.empty()) return false;
  if (!g.foamTexture) {
    glGenTextures(1, &g.foamTexture);
    glBindTexture(GL_TEXTURE_2D, g.foamTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Beyond the picture: far from any outline, under a high top, in no box (no foam).
    const float border[4] = {1, 1, 0, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  }
  glBindTexture(GL_TEXTURE_2D, g.foamTexture);
  if (g.foamUploaded != g.foam.version()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.foam.width(), g.foam.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 g.foam.rgba().data());
    g.foamUploaded = g.foam.version();
  }
  return true;
}

bool WaterPass::Init(std::string& error) {
  const std::string vertex = shaders::WithAtmosphere(shaders::kWaterVertex);
  const std::string openVertex = shaders::WithDefines("#define OPEN\n", shaders::kAtmosphere) + shaders::kWaterVertex;
  return program_.Build("water", vertex.c_str(), shaders::WithDefines("", shaders::kWaterFragment).c_str(), error) &&
         openProgram_.Build("water", openVertex.c_str(),
                            shaders::WithDefines("#define OPEN\n", shaders::kWaterFragment).c_str(), error) &&
         foamProgram_.Build("water", vertex.c_str(), shaders::WithDefines("#define FOAM\n", shaders::kWaterFragment).c_str(),
                            error);
}

namespace {

// Adds `lines` at `at`, inside the grid's extent and apart from the lines already there.
void Insert(std::vector<float>& lines, float at) {
  if (lines.empty() || at <= lines.front() + 0.05f || at >= lines.back() - 0.05f) return;
  const auto it = std::lower_bound(lines.begin(), lines.end(), at);
  if (*it - at < 0.05f || at - *(it - 1) < 0.05f) return;
  lines.insert(it, at);
}

}  // namespace

void WaterPass::AddBoxLines(std::vector<float>& xs, std::vector<float>& zs,
                            const std::vector<WaterSurface::FoamBox>& boxes, const glm::mat4& model, const glm::vec2&) {
  // Only for a surface that is not turned (the boxes stand along the world's axes).
  if (glm::vec3(model[0]) != glm::vec3(1, 0, 0) || glm::vec3(model[2]) != glm::vec3(0, 0, 1)) return;
  const glm::vec2 origin(model[3].x, model[3].z);
  for (const auto& b : boxes)
    for (float reach : {0.0f, WaterFoam::kBandReach}) {
      Insert(xs, b.min.x - reach - origin.x);
      Insert(xs, b.max.x + reach - origin.x);
      Insert(zs, b.min.z - reach - origin.y);
      Insert(zs, b.max.z + reach - origin.y);
    }
}

std::vector<WaterPass::Rect> WaterPass::SeenThrough(const std::vector<Bounds>& drawn, const glm::vec3& eye, float bottom,
                                                    float top, float margin) {
  std::vector<Rect> seen;
  for (const Bounds& b : drawn) {
    if (b.min.y >= top) continue;
    // The part under the surface, seen along the lines of sight onto the surface's lowest
    // and highest level: the line from the eye to a corner meets a level at
    // eye + (corner - eye) * (eye.y - level) / (eye.y - corner.y). Corners above a level
    // (between its crests and troughs) show where they are.
    Rect r{glm::vec2(1e30f), glm::vec2(-1e30f)};
    const float height = std::min(b.max.y, top);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner(i & 1 ? b.max.x : b.min.x, i & 2 ? height : b.min.y, i & 4 ? b.max.z : b.min.z);
      for (float level : {bottom, top}) {
        const float t = corner.y < level ? (eye.y - level) / std::max(eye.y - corner.y, 1e-4f) : 1.0f;
        const glm::vec2 p = glm::vec2(eye.x, eye.z) + (glm::vec2(corner.x, corner.z) - glm::vec2(eye.x, eye.z)) * t;
        r.lo = glm::min(r.lo, p);
        r.hi = glm::max(r.hi, p);
      }
    }
    r.lo -= glm::vec2(margin);
    r.hi += glm::vec2(margin);
    seen.push_back(r);
  }
  return seen;
}

bool WaterPass::StillCovers(const std::vector<Rect>& built, const std::vector<Rect>& seen) {
  if (built.size() != seen.size()) return false;
  for (size_t i = 0; i < seen.size(); ++i)
    if (glm::any(glm::lessThan(seen[i].lo, built[i].lo)) || glm::any(glm::greaterThan(seen[i].hi, built[i].hi)))
      return false;
  return true;
}

void WaterPass::BuildGrid(Grid& g, const WaterSurface& w, const glm::mat4& model, const glm::vec2& eye, float eyeHeight,
                          const std::vector<Rect>& seen) {
  const int cells = std::clamp(w.resolution, 2, 256);
  const float detail = std::max(w.detailSize, 1e-3f);
  std::vector<float> xs = WaterSurface::GridLines(w.size.x, eye.x, eyeHeight, detail, cells);
  std::vector<float> zs = WaterSurface::GridLines(w.size.y, eye.y, eyeHeight, detail, cells);
  const float height = model[3].y;
  AddBoxLines(xs, zs, g.foam.boxes(), model, w.size);
  std::vector<bool> holding = WaterFoam::Holding(g.foam.boxes(), height, w.waveHeight);
  if (g.vao && xs == g.xs && zs == g.zs && g.builtFoam == g.foam.version() && holding == g.builtHolding &&
      StillCovers(g.builtSeen, seen))
    return;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertices);
    glGenBuffers(1, &g.indices);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBindVertexArray(0);
  }
  // x, the size of the cells around the point (the waves' fade), z; rows along -z so
  // that the triangles wind around +y.
  auto spacing = [](const std::vector<float>& lines, size_t i) {
    const float before = i > 0 ? lines[i] - lines[i - 1] : 0.0f;
    const float after = i + 1 < lines.size() ? lines[i + 1] - lines[i] : 0.0f;
    return std::max(before, after);
  };
  std::vector<glm::vec3> points;
  points.reserve(xs.size() * zs.size());
  for (size_t j = zs.size(); j-- > 0;)
    for (size_t i = 0; i < xs.size(); ++i)
      points.emplace_back(xs[i], std::max(spacing(xs, i), spacing(zs, j)), zs[j]);
  // Classified against the areas grown by some slack, so that the grid is not rebuilt for
  // every small move of the camera or of what lies under the water.
  std::vector<Rect> built = seen;
  for (Rect& r : built) {
    r.lo -= glm::vec2(kSeenSlack);
    r.hi += glm::vec2(kSeenSlack);
  }
  const auto cols = static_cast<uint32_t>(xs.size());
  std::vector<uint32_t> open, plain, foam;
  for (uint32_t j = 0; j + 1 < zs.size(); ++j)
    for (uint32_t i = 0; i + 1 < cols; ++i) {
      const uint32_t a = j * cols + i, b = a + 1, c = a + cols + 1, d = a + cols;
      // The cell's world rectangle (the water turns about y only).
      glm::vec2 lo(1e30f), hi(-1e30f);
      for (uint32_t k : {a, c}) {
        const glm::vec4 p = model * glm::vec4(points[k].x, 0, points[k].z, 1);
        lo = glm::min(lo, glm::vec2(p.x, p.z));
        hi = glm::max(hi, glm::vec2(p.x, p.z));
      }
      const WaterFoam::Cell kind = WaterFoam::Classify(g.foam.boxes(), lo, hi, height, w.waveHeight);
      if (kind == WaterFoam::Cell::Hidden) continue;
      const bool behind = std::any_of(built.begin(), built.end(), [&](const Rect& r) { return r.Overlaps(lo, hi); });
      std::vector<uint32_t>& list = kind == WaterFoam::Cell::Foam ? foam : behind ? plain : open;
      list.insert(list.end(), {a, b, c, a, c, d});
    }
  g.openCount = static_cast<GLsizei>(open.size());
  g.plainCount = static_cast<GLsizei>(plain.size());
  plain.insert(plain.begin(), open.begin(), open.end());
  plain.insert(plain.end(), foam.begin(), foam.end());
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
  glBufferData(GL_ARRAY_BUFFER, points.size() * sizeof(glm::vec3), points.data(), GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, plain.size() * sizeof(uint32_t), plain.data(), GL_DYNAMIC_DRAW);
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(plain.size());
  g.xs = std::move(xs);
  g.zs = std::move(zs);
  g.builtFoam = g.foam.version();
  g.builtHolding = std::move(holding);
  g.builtSeen = std::move(built);
}

void WaterPass::DrawOpen(const RenderView& v, const RenderSettings& s, uint64_t frame, const glm::vec3& behind,
                         const std::vector<Bounds>& drawn) {
  drawCalls_ = 0;
  prepared_.clear();
  behind_ = behind;
  for (WaterSurface* w : WaterSurface::All()) {
    if (!w->IsVisible()) continue;
    const Transform* t = w->transform();
    const glm::vec3 pos = t->position();
    const glm::vec3 half(w->size.x * 0.5f, w->waveHeight + 0.01f, w->size.y * 0.5f);
    const float reach = std::max(half.x, half.z);  // any turn about y
    if (!v.frustum.Intersects({pos - glm::vec3(reach, half.y, reach), pos + glm::vec3(reach, half.y, reach)}))
      continue;
    glm::mat4 model = glm::mat4_cast(t->rotation());
    model[3] = glm::vec4(pos, 1);
    // The camera's height over the surface: the grid is fine under the camera and coarser
    // where its cells would be small on screen.
    const glm::vec3 up = glm::vec3(model[1]);
    const float height = glm::dot(v.position - pos, up);
    Grid& grid = grids_[w];
    grid.lastUsed = frame;
    // Only boxes that meet the surface now (or lie just under it) foam.
    glActiveTexture(GL_TEXTURE1);
    const bool foam = PrepareFoam(grid, *w, pos.y);
    glActiveTexture(GL_TEXTURE0);
    // Seen from under the surface the sky lies behind it: no water is open then.
    const bool fromAbove = height > w->waveHeight + 0.01f;
    const float waterTop = pos.y + w->waveHeight + 0.01f;
    if (fromAbove) {
      seen_ = SeenThrough(drawn, v.position, pos.y - w->waveHeight - 0.01f, waterTop, kSeenMargin);
    } else {
      seen_.assign(1, Rect{glm::vec2(-1e30f), glm::vec2(1e30f)});
    }
    const glm::vec3 eye = glm::vec3(glm::inverse(model) * glm::vec4(v.position, 1));
    BuildGrid(grid, *w, model, {eye.x, eye.z}, height, seen_);
    prepared_.push_back({w, &grid, model, foam});
  }
  if (!prepared_.empty()) {
    // Nothing has written depth yet (see the header), so the test would pass everywhere.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // seen from below too (a camera under the rising water)
    for (const Prepared& p : prepared_) DrawCells(openProgram_, p, v, s, 0, p.grid->openCount);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
  }
  // Forget the grids of surfaces no longer drawn (destroyed ones among them).
  for (auto it = grids_.begin(); it != grids_.end();) {
    if (frame - it->second.lastUsed > 120) {
      Free(it->second);
      it = grids_.erase(it);
    } else {
      ++it;
    }
  }
}

void WaterPass::DrawBlended(const RenderView& v, const RenderSettings& s) {
  if (prepared_.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (const Prepared& p : prepared_) {
    const Grid& g = *p.grid;
    // Most of the water shades plainly; only cells the foam can reach read its picture.
    const GLsizei foamFrom = g.openCount + g.plainCount;
    DrawCells(program_, p, v, s, g.openCount, g.plainCount);
    if (p.foam) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, g.foamTexture);
      glActiveTexture(GL_TEXTURE0);
    }
    DrawCells(p.foam ? foamProgram_ : program_, p, v, s, foamFrom, g.indexCount - foamFrom);
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void WaterPass::DrawCells(GlProgram& program, const Prepared& p, const RenderView& v, const RenderSettings& s,
                          GLsizei first, GLsizei count) {
  if (count <= 0) return;
  const WaterSurface& w = *p.surface;
  const float k = glm::two_pi<float>() / std::max(w.waveLength, 1e-3f);
  program.Use();
  program.Set("uViewProj", v.viewProj);
  SetAtmosphereUniforms(program, v, s);
  SetSunUniforms(program, s);
  program.Set("uModel", p.model);
  program.Set("uWave", glm::vec4(w.waveHeight, k, v.time * w.waveSpeed * k, std::max(w.waveLength, 1e-3f)));
  program.Set("uColor", w.color);
  program.Set("uDeepColor", w.deepColor);
  program.Set("uWaterHeight", p.model[3].y);
  program.Set("uBehind", behind_);
  if (&program == &foamProgram_) {
    const WaterFoam& f = p.grid->foam;
    program.Set("uFoam", 1);
    program.Set("uFoamBaked", f.bakedHeight());
    program.Set("uFoamRect", glm::vec4(f.origin(), 1.0f / (f.texel() * f.width()), 1.0f / (f.texel() * f.height())));
  }
  glBindVertexArray(p.grid->vao);
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
  ++drawCalls_;
}

}  // namespace engine
