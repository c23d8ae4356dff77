#include "engine/render/WaterPass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/MeshPass.h"
#include "engine/render/Shaders.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/Transform.h"

namespace engine {

bool WaterPass::Init(std::string& error) {
  return program_.Build("water", shaders::WithAtmosphere(shaders::kWaterVertex).c_str(), shaders::kWaterFragment,
                        error);
}

std::shared_ptr<const Mesh> WaterPass::Grid(int cx, int cz) {
  auto& g = grids_[{cx, cz}];
  if (!g) {
    // A unit grid in x-z; the shader scales it to the water's size.
    Mesh m;
    for (int j = 0; j <= cz; ++j)
      for (int i = 0; i <= cx; ++i)
        m.vertices.push_back({{float(i) / cx - 0.5f, 0, 0.5f - float(j) / cz}, {0, 1, 0}, {float(i) / cx, float(j) / cz}});
    for (int j = 0; j < cz; ++j)
      for (int i = 0; i < cx; ++i) {
        const uint32_t a = j * (cx + 1) + i, b = a + 1, c = a + cx + 2, d = a + cx + 1;
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
      }
    m.RecalculateBounds();
    g = std::make_shared<const Mesh>(std::move(m));
  }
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
    const glm::vec3 reach = glm::vec3(std::max(half.x, half.z));  // any turn about y
    if (!v.frustum.Intersects({pos - glm::vec3(reach.x, half.y, reach.z), pos + glm::vec3(reach.x, half.y, reach.z)}))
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
    // Cells of about equal size along both sides, `resolution` along the longer one.
    const int res = std::clamp(w->resolution, 2, 256);
    const float longer = std::max(w->size.x, w->size.y);
    const int cx = std::max(2, static_cast<int>(std::round(res * w->size.x / longer)));
    const int cz = std::max(2, static_cast<int>(std::round(res * w->size.y / longer)));
    GpuMesh& grid = meshes_.Get(Grid(cx, cz), frame, false);
    glm::mat4 model = glm::mat4_cast(t->rotation());
    model[3] = glm::vec4(pos, 1);
    const float k = glm::two_pi<float>() / std::max(w->waveLength, 1e-3f);
    program_.Set("uModel", model);
    program_.Set("uSize", w->size);
    program_.Set("uWave", glm::vec4(w->waveHeight, k, v.time * w->waveSpeed * k, 0));
    program_.Set("uColor", w->color);
    program_.Set("uDeepColor", w->deepColor);
    glBindVertexArray(grid.vao);
    glDrawElements(GL_TRIANGLES, cx * cz * 6, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  if (begun) {
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
}

}  // namespace engine
