#include "engine/render/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace engine {
namespace {

// How far behind the fitted box casters may stand (tall towers out of view still cast).
constexpr float kCasterReach = 80.0f;

}  // namespace

ShadowMap::~ShadowMap() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

bool ShadowMap::Allocate(int size) {
  if (size == size_ && texture_) return true;
  if (!texture_) glGenTextures(1, &texture_);
  if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Beyond the map everything reads as lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  size_ = complete ? size : 0;
  return complete;
}

bool ShadowMap::Fit(const RenderView& v, const RenderSettings& s, const Bounds* receivers) {
  active_ = false;
  if (s.shadowDistance <= 0 || s.shadowStrength <= 0) return false;
  if (!Allocate(std::clamp(s.shadowMapSize, 256, 8192))) return false;
  const glm::vec3 to = -glm::normalize(s.sunDirection);  // toward the sun
  const glm::vec3 up = std::abs(to.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0), -to, up);

  // The light-space box around the camera's view from its near plane to the shadow distance...
  const float nearD = v.nearClip, farD = std::min(v.farClip, s.shadowDistance);
  const float aspect = static_cast<float>(v.width) / std::max(1, v.height);
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const float d = (i & 4) ? farD : nearD;
    const float halfH = v.orthographic ? v.orthographicSize : d * std::tan(glm::radians(v.fieldOfView) * 0.5f);
    const glm::vec2 c((i & 1 ? 1.0f : -1.0f) * halfH * aspect, (i & 2 ? 1.0f : -1.0f) * halfH);
    const glm::vec3 world = v.position + v.forward * d + v.right * c.x + v.up * c.y;
    const glm::vec3 l = glm::vec3(lightView * glm::vec4(world, 1));
    lo = glm::min(lo, l);
    hi = glm::max(hi, l);
  }
  // ...cut down to what there is to shadow in view, so the map's texels land on the scene
  // rather than on empty sky and water.
  if (receivers) {
    glm::vec3 rlo(1e30f), rhi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner(i & 1 ? receivers->max.x : receivers->min.x, i & 2 ? receivers->max.y : receivers->min.y,
                             i & 4 ? receivers->max.z : receivers->min.z);
      const glm::vec3 l = glm::vec3(lightView * glm::vec4(corner, 1));
      rlo = glm::min(rlo, l);
      rhi = glm::max(rhi, l);
    }
    lo = glm::max(lo, rlo);
    hi = glm::min(hi, rhi);
    if (lo.x >= hi.x || lo.y >= hi.y) return false;  // nothing in view takes a shadow
  }
  // Sizes in steps of 8 units and positions in whole texels, so the shadows do not shimmer
  // while the camera moves.
  const float step = 8.0f;
  const glm::vec2 size = glm::ceil((glm::vec2(hi) - glm::vec2(lo)) / step + 0.01f) * step;
  const glm::vec2 texel = size / float(size_);
  const glm::vec2 centre = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
  const glm::vec2 snapped = glm::floor(centre / texel) * texel;
  const glm::vec2 a = snapped - size * 0.5f, b = snapped + size * 0.5f;
  texelWorld_ = std::max(texel.x, texel.y);
  const glm::mat4 proj = glm::orthoLH_NO(a.x, b.x, a.y, b.y, lo.z - kCasterReach, hi.z);
  lightViewProj_ = proj * lightView;
  const glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
  shadowMatrix_ = bias * lightViewProj_;
  frustum_ = Frustum::FromMatrix(lightViewProj_);
  active_ = true;
  return true;
}

void ShadowMap::Begin() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, size_, size_);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
}

void ShadowMap::End(GLuint screenFramebuffer, int width, int height) {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
  glViewport(0, 0, width, height);
}

}  // namespace engine
