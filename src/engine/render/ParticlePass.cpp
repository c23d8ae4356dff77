/*
 * Turns the live particles into a single instanced, alpha-blended draw of camera-facing quads.
 * Init has to succeed first; then, each frame, Prepare gathers, sorts and uploads, and Draw uses
 * the uploaded buffer with the size of sorted_ as its instance count. Both calls need the same
 * view, since the order is only right for the camera it was sorted for.
 */
#include "engine/render/ParticlePass.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "engine/render/MeshPass.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shaders.h"

namespace engine {

ParticlePass::~ParticlePass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (corners_) glDeleteBuffers(1, &corners_);
  if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool ParticlePass::Init(std::string& error) {
  if (!program_.Build("particle", shaders::WithAtmosphere(shaders::kBillboardVertex).c_str(), shaders::kBillboardFragment,
                      error))
    return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &corners_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vao_);
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, corners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Attributes 3 to 5 advance once per instance (divisor 1) while attribute 0 advances per vertex,
  // so the same four corners serve every particle.
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, centerSize)));
  glVertexAttribDivisor(3, 1);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, color)));
  glVertexAttribDivisor(4, 1);
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, rotation)));
  glVertexAttribDivisor(5, 1);
  glBindVertexArray(0);
  return true;
}

void ParticlePass::Gather(const RenderView& v) {
  instances_.clear();
  depth_.clear();
  for (const ParticleSystem* ps : ParticleSystem::enabledSystems()) {
    if (ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
    for (const Particle& p : ps->particles()) {
      if (p.size <= 0 || p.color.a <= 0) continue;
      const float d = glm::dot(p.position - v.position, v.forward);
      // Depth is taken at the centre, so the size is left as slack: with nearClip 0.3 and size 0.5
      // the limit is -0.2, which keeps a particle at -0.1 and drops one at -0.3.
      if (d < v.nearClip - p.size) continue;
      instances_.push_back({glm::vec4(p.position, p.size), p.color, 0.0f});
      depth_.push_back(d);
    }
  }
}

void ParticlePass::Prepare(const RenderView& v) {
  Gather(v);
  // Emptied before the early return, or Draw would repeat the previous frame's particles.
  sorted_.clear();
  if (instances_.empty()) return;
  order_.resize(instances_.size());
  std::iota(order_.begin(), order_.end(), size_t{0});
  // Sorting indices keeps depth_ and instances_ paired. Farthest comes first, as blending needs:
  // depths 2, 9, 5 give the order 1, 2, 0.
  std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return depth_[a] > depth_[b]; });
  for (size_t i : order_) sorted_.push_back(instances_[i]);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, sorted_.size() * sizeof(Instance), sorted_.data(), GL_STREAM_DRAW);
}

void ParticlePass::Draw(const RenderView& v, const RenderSettings& s) {
  drawCalls_ = 0;
  if (sorted_.empty()) return;

  program_.Use();
  program_.Set("uViewProj", v.viewProj);
  program_.Set("uCameraRight", v.right);
  program_.Set("uCameraUp", v.up);
  SetAtmosphereUniforms(program_, v, s);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Soft edges must not write depth, or they would cut holes in whatever is drawn behind them
  // later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao_);
  glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(sorted_.size()));
  ++drawCalls_;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
