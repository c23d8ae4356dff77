#include "engine/render/SkyPass.h"

#include "engine/render/MeshPass.h"
#include "engine/render/Shaders.h"

namespace engine {

SkyPass::~SkyPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool SkyPass::Init(std::string& error) {
  if (!program_.Build("sky", shaders::kSkyVertex, shaders::WithAtmosphere(shaders::kSkyFragment).c_str(), error))
    return false;
  glGenVertexArrays(1, &vao_);  // the triangle comes from gl_VertexID; core GL still wants a VAO
  return true;
}

void SkyPass::Draw(const RenderView& v, const RenderSettings& s) {
  glm::mat4 rotationOnly = v.view;
  rotationOnly[3] = glm::vec4(0, 0, 0, 1);
  // An orthographic camera sees the sky as a 90 degree view would.
  const glm::mat4 proj = v.orthographic ? glm::mat4(1) : v.projection;
  program_.Use();
  SetAtmosphereUniforms(program_, v, s);
  program_.Set("uInverseViewProj", glm::inverse(proj * rotationOnly));
  program_.Set("uSunTo", -glm::normalize(s.sunDirection));
  program_.Set("uSunColor", s.sunColor * s.sunIntensity);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace engine
