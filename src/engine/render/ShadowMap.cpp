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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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

bool ShadowMap::Fit(const RenderView& v, const RenderSettings& s) {
  active_ = false;
  if (s.shadowDistance <= 0 || s.shadowStrength <= 0) return false;
  if (!Allocate(std::clamp(s.shadowMapSize, 256, 8192))) return false;
  // The bounding sphere of the camera's view from its near plane to the shadow distance.
  const float nearD = v.nearClip, farD = std::min(v.farClip, s.shadowDistance);
  float halfH, halfW;
  glm::vec3 center;
  float radius;
  if (v.orthographic) {
    halfH = v.orthographicSize;
    halfW = halfH * v.width / std::max(1, v.height);
    center = v.position + v.forward * ((nearD + farD) * 0.5f);
    radius = glm::length(glm::vec3(halfW, halfH, (farD - nearD) * 0.5f));
  } else {
    const float t = std::tan(glm::radians(v.fieldOfView) * 0.5f);
    const float aspect = static_cast<float>(v.width) / std::max(1, v.height);
    // The sphere through the far corners, centred on the view axis where it is smallest.
    const float k2 = t * t * (1 + aspect * aspect);
    const float zc = std::min(farD, 0.5f * (farD + nearD) * (1 + k2));
    center = v.position + v.forward * zc;
    radius = std::sqrt((farD - zc) * (farD - zc) + farD * farD * k2);
  }
  const glm::vec3 to = -glm::normalize(s.sunDirection);  // toward the sun
  const glm::vec3 up = std::abs(to.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 lightView = glm::lookAtLH(glm::vec3(0), -to, up);
  // Move the box in whole texels so the shadows do not shimmer as the camera moves.
  texelWorld_ = 2 * radius / size_;
  glm::vec3 lc = glm::vec3(lightView * glm::vec4(center, 1));
  lc.x = std::floor(lc.x / texelWorld_) * texelWorld_;
  lc.y = std::floor(lc.y / texelWorld_) * texelWorld_;
  const glm::mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                         lc.z - radius - kCasterReach, lc.z + radius);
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
