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
  for (Target* t : {&still_, &moving_}) {
    if (t->framebuffer) glDeleteFramebuffers(1, &t->framebuffer);
    if (t->texture) glDeleteTextures(1, &t->texture);
  }
}

bool ShadowMap::AllocateTarget(Target& t, int size) {
  if (!t.texture) glGenTextures(1, &t.texture);
  if (!t.framebuffer) glGenFramebuffers(1, &t.framebuffer);
  glBindTexture(GL_TEXTURE_2D, t.texture);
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
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.texture, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

bool ShadowMap::Allocate(int size) {
  if (size == size_ && still_.texture) return true;
  const bool complete = AllocateTarget(still_, size) && AllocateTarget(moving_, size);
  size_ = complete ? size : 0;
  ++version_;  // the kept map is gone
  return complete;
}

ShadowMap::Box ShadowMap::HoldOrRefit(const Box& held, const glm::vec3& lo, const glm::vec3& hi, float texels) {
  const glm::vec2 needed = glm::vec2(hi) - glm::vec2(lo);
  if (held.valid) {
    const glm::vec2 size = glm::vec2(held.hi) - glm::vec2(held.lo);
    const bool inside = glm::all(glm::greaterThanEqual(lo, held.lo)) && glm::all(glm::lessThanEqual(hi, held.hi));
    // A box far larger than what is needed wastes the map's texels: fit anew.
    const bool snug = std::max(needed.x, needed.y) >= 0.6f * std::max(size.x, size.y);
    if (inside && snug) return held;
  }
  // Room to spare around the view (a fifth of its size each way, 4 units at least), sizes in
  // steps of 8 units and the centre on whole texels, so the shadows do not shimmer.
  const glm::vec2 room = glm::max(needed * 0.2f, glm::vec2(4.0f));
  const float step = 8.0f;
  const glm::vec2 side = glm::ceil((needed + 2.0f * room) / step) * step;
  const glm::vec2 texel = side / texels;
  const glm::vec2 centre = glm::floor(((glm::vec2(lo) + glm::vec2(hi)) * 0.5f) / texel) * texel;
  Box box;
  box.lo = glm::vec3(centre - side * 0.5f, lo.z - 10.0f);
  box.hi = glm::vec3(centre + side * 0.5f, hi.z + 10.0f);
  box.valid = true;
  return box;
}

bool ShadowMap::Fit(const RenderView& v, const RenderSettings& s, const Bounds* receivers) {
  active_ = false;
  sampleStill_ = false;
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
  if (to != heldSun_) held_.valid = false;
  const Box box = HoldOrRefit(held_, lo, hi, static_cast<float>(size_));
  if (!held_.valid || box.lo != held_.lo || box.hi != held_.hi) ++version_;
  held_ = box;
  heldSun_ = to;
  const glm::vec2 texel = (glm::vec2(box.hi) - glm::vec2(box.lo)) / float(size_);
  texelWorld_ = std::max(texel.x, texel.y);
  const glm::mat4 proj = glm::orthoLH_NO(box.lo.x, box.hi.x, box.lo.y, box.hi.y, box.lo.z - kCasterReach, box.hi.z);
  lightViewProj_ = proj * lightView;
  const glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
  shadowMatrix_ = bias * lightViewProj_;
  frustum_ = Frustum::FromMatrix(lightViewProj_);
  active_ = true;
  return true;
}

void ShadowMap::Bind(const Target& t) {
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glViewport(0, 0, size_, size_);
  glDepthMask(GL_TRUE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
}

void ShadowMap::BeginStill() {
  Bind(still_);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::BeginMoving(bool fromStill) {
  sampleStill_ = false;
  if (fromStill) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, moving_.framebuffer);
    glBlitFramebuffer(0, 0, size_, size_, 0, 0, size_, size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  Bind(moving_);
  if (!fromStill) glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::End(GLuint screenFramebuffer, int width, int height) {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer);
  glViewport(0, 0, width, height);
}

}  // namespace engine
