#include "engine/render/SkyPass.h"

#include <cmath>
#include <vector>

#include "engine/render/MeshPass.h"
#include "engine/render/Shaders.h"

namespace engine {
namespace {

// Columns and rows of the screen grid the gradient is computed on.
constexpr int kColumns = 8, kRows = 24;
// How far under the horizon the sky is drawn (the y of a unit view direction).
constexpr float kBelowHorizon = 0.2f;

}  // namespace

SkyPass::~SkyPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (grid_) glDeleteBuffers(1, &grid_);
  if (indices_) glDeleteBuffers(1, &indices_);
}

bool SkyPass::Init(std::string& error) {
  const std::string vertex = shaders::WithAtmosphere(shaders::kSkyVertex);
  if (!plain_.Build("sky", vertex.c_str(), shaders::WithDefines("", shaders::kSkyFragment).c_str(), error) ||
      !withSun_.Build("sky", vertex.c_str(), shaders::WithDefines("#define SUN\n", shaders::kSkyFragment).c_str(), error))
    return false;
  std::vector<glm::vec2> points;
  for (int j = 0; j <= kRows; ++j)
    for (int i = 0; i <= kColumns; ++i) points.emplace_back(i * 2.0f / kColumns - 1, j * 2.0f / kRows - 1);
  std::vector<uint32_t> idx;
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const uint32_t a = j * (kColumns + 1) + i;
      idx.insert(idx.end(), {a, a + 1, a + kColumns + 2, a, a + kColumns + 2, a + kColumns + 1});
    }
  indexCount_ = static_cast<GLsizei>(idx.size());
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &grid_);
  glGenBuffers(1, &indices_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, grid_);
  glBufferData(GL_ARRAY_BUFFER, points.size() * sizeof(glm::vec2), points.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  return true;
}

void SkyPass::Draw(const RenderView& v, const RenderSettings& s) {
  glm::mat4 rotationOnly = v.view;
  rotationOnly[3] = glm::vec4(0, 0, 0, 1);
  // An orthographic camera sees the sky as a 90 degree view would.
  const glm::mat4 proj = v.orthographic ? glm::mat4(1) : v.projection;
  const glm::vec3 sunTo = -glm::normalize(s.sunDirection);
  // The glow fades out within about 60 degrees of the sun: further off the sun is left out.
  const float halfDiagonal = std::atan(std::tan(glm::radians(v.fieldOfView) * 0.5f) *
                                       std::sqrt(1.0f + float(v.width * v.width) / float(v.height * v.height)));
  const bool sunNear = v.orthographic || glm::dot(v.forward, sunTo) > std::cos(halfDiagonal + glm::radians(60.0f));
  GlProgram& program = sunNear ? withSun_ : plain_;
  program.Use();
  SetAtmosphereUniforms(program, v, s);
  program.Set("uInverseViewProj", glm::inverse(proj * rotationOnly));
  SetSunUniforms(program, s);
  program.Set("uBelowHorizon", kBelowHorizon);
  // The background, first and without depth, but only above the horizon (the clip plane
  // of the vertex shader): below it the view meets the water or the scene, and whatever
  // is left there keeps the clear colour, the sky's colour under the horizon. A software
  // rasteriser pays for every pixel a triangle covers, hidden or not.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_CLIP_DISTANCE0);
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
  glDisable(GL_CLIP_DISTANCE0);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

glm::vec3 SkyPass::ColorBelowHorizon(const RenderSettings& s) { return s.SkyColor(-kBelowHorizon * 2); }

}  // namespace engine
