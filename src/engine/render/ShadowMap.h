#pragma once
#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

// The sun's depth picture of the part of the scene near the camera. Shadow casters are
// drawn into it first; lit passes then compare against it.
class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // Places the sun's box around the camera's view up to the shadow distance, cut down to
  // `receivers` (the world box of what is drawn in view) when given; false when shadows are
  // off or nothing in view can take one. Allocates or resizes the depth texture as needed.
  bool Fit(const RenderView& view, const RenderSettings& settings, const Bounds* receivers = nullptr);
  // Binds the depth target (clears it); End restores the screen's framebuffer.
  void Begin();
  void End(GLuint screenFramebuffer, int width, int height);

  void Disable() { active_ = false; }
  bool active() const { return active_; }
  const glm::mat4& lightViewProj() const { return lightViewProj_; }
  // World -> shadow map texture coordinates and depth (0..1).
  const glm::mat4& shadowMatrix() const { return shadowMatrix_; }
  const Frustum& frustum() const { return frustum_; }
  float texelWorldSize() const { return texelWorld_; }
  float texelUv() const { return size_ > 0 ? 1.0f / size_ : 0.0f; }
  GLuint texture() const { return texture_; }

 private:
  bool Allocate(int size);
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
  int size_ = 0;
  bool active_ = false;
  glm::mat4 lightViewProj_{1};
  glm::mat4 shadowMatrix_{1};
  Frustum frustum_{};
  float texelWorld_ = 0.05f;
};

}  // namespace engine
