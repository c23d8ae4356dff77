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
}

bool WaterPass::Init(std::string& error) {
  return program_.Build("water", shaders::WithAtmosphere(shaders::kWaterVertex).c_str(), shaders::kWaterFragment,
                        error);
}

WaterPass::Grid& WaterPass::GridFor(const WaterSurface& w, const glm::vec2& focus, uint64_t frame) {
  Grid& g = grids_[&w];
  g.lastUsed = frame;
  const int cells = std::clamp(w.resolution, 2, 256);
  const float detail = std::max(w.detailSize, 1e-3f);
  std::vector<float> xs = WaterSurface::GridLines(w.size.x, focus.x, detail, cells);
  std::vector<float> zs = WaterSurface::GridLines(w.size.y, focus.y, detail, cells);
  if (g.vao && xs == g.xs && zs == g.zs) return g;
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
  const auto cols = static_cast<uint32_t>(xs.size());
  std::vector<uint32_t> idx;
  for (uint32_t j = 0; j + 1 < zs.size(); ++j)
    for (uint32_t i = 0; i + 1 < cols; ++i) {
      const uint32_t a = j * cols + i, b = a + 1, c = a + cols + 1, d = a + cols;
      idx.insert(idx.end(), {a, b, c, a, c, d});
    }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
  glBufferData(GL_ARRAY_BUFFER, points.size() * sizeof(glm::vec3), points.data(), GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(), GL_DYNAMIC_DRAW);
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(idx.size());
  g.xs = std::move(xs);
  g.zs = std::move(zs);
  return g;
}

void WaterPass::Draw(const RenderView& v, const RenderSettings& s, uint64_t frame) {
  drawCalls_ = 0;
  bool begun = false;
  for (WaterSurface* w : WaterSurface::All()) {
    if (!w->IsVisible()) continue;
    const Transform* t = w->transform();
    const glm::vec3 pos = t->position();
    const glm::vec3 half(w->size.x * 0.5f, w->waveHeight + 0.01f, w->size.y * 0.5f);
    const float reach = std::max(half.x, half.z);  // any turn about y
    if (!v.frustum.Intersects({pos - glm::vec3(reach, half.y, reach), pos + glm::vec3(reach, half.y, reach)}))
      continue;
    if (!begun) {
      begun = true;
      program_.Use();
      program_.Set("uViewProj", v.viewProj);
      SetAtmosphereUniforms(program_, v, s);
      program_.Set("uSunTo", -glm::normalize(s.sunDirection));
      program_.Set("uSunColor", s.sunColor * s.sunIntensity);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);  // seen from below too (a camera under the rising water)
    }
    glm::mat4 model = glm::mat4_cast(t->rotation());
    model[3] = glm::vec4(pos, 1);
    // Where the view meets the water (or the point below the camera when it looks up).
    const glm::vec3 up = glm::vec3(model[1]);
    const float along = glm::dot(v.forward, up);
    const float height = glm::dot(v.position - pos, up);
    const glm::vec3 onWater = along < -0.05f ? v.position + v.forward * (height / -along) : v.position;
    const glm::vec3 local = glm::vec3(glm::inverse(model) * glm::vec4(onWater, 1));
    const Grid& grid = GridFor(*w, {local.x, local.z}, frame);

    const float k = glm::two_pi<float>() / std::max(w->waveLength, 1e-3f);
    program_.Set("uModel", model);
    program_.Set("uWave", glm::vec4(w->waveHeight, k, v.time * w->waveSpeed * k, std::max(w->waveLength, 1e-3f)));
    program_.Set("uColor", w->color);
    program_.Set("uDeepColor", w->deepColor);
    program_.Set("uWaterHeight", pos.y);
    // Only boxes that meet the surface now (or lie just under it) foam: the shader's loop is
    // paid by every pixel of water.
    std::vector<glm::vec3> lo, hi;
    for (const WaterSurface::FoamBox& box : w->foamBoxes) {
      if (static_cast<int>(lo.size()) >= WaterSurface::kMaxFoamBoxes) break;
      if (pos.y < box.min.y || pos.y > box.max.y + 0.4f) continue;
      lo.push_back(box.min);
      hi.push_back(box.max);
    }
    const int foam = static_cast<int>(lo.size());
    program_.Set("uFoamCount", foam);
    if (foam > 0) {
      glUniform3fv(program_.Location("uFoamMin"), foam, &lo[0].x);
      glUniform3fv(program_.Location("uFoamMax"), foam, &hi[0].x);
    }
    glBindVertexArray(grid.vao);
    glDrawElements(GL_TRIANGLES, grid.indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  if (begun) {
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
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

}  // namespace engine
