#pragma once
#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

// The sun's depth picture of the part of the scene near the camera. Shadow casters are
// drawn into it first; lit passes then compare against it.
//
// Two maps: one of the casters that stand still, kept between frames while the light's
// box stays (see ShadowCasterCache), and one per frame that starts as its copy and takes
// the moving casters. The box is fitted with room to spare and kept while the view stays
// inside it, so the kept map lasts while the camera moves a little.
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
  // Binds the map of still casters (cleared) to draw them again.
  void BeginStill();
  // Binds the frame's map: a copy of the still casters' map when `fromStill`, else cleared.
  void BeginMoving(bool fromStill);
  // Lit passes read the still casters' map itself this frame (nothing moving to add).
  void UseStill() { sampleStill_ = true; }
  // Restores the screen's framebuffer.
  void End(GLuint screenFramebuffer, int width, int height);
  // Changes whenever the light's box does (the still casters' map is then out of date).
  uint64_t version() const { return version_; }

  void Disable() { active_ = false; }
  bool active() const { return active_; }
  const glm::mat4& lightViewProj() const { return lightViewProj_; }
  // World -> shadow map texture coordinates and depth (0..1).
  const glm::mat4& shadowMatrix() const { return shadowMatrix_; }
  const Frustum& frustum() const { return frustum_; }
  float texelWorldSize() const { return texelWorld_; }
  float texelUv() const { return size_ > 0 ? 1.0f / size_ : 0.0f; }
  // The map lit passes read.
  GLuint texture() const { return sampleStill_ ? still_.texture : moving_.texture; }

  // The light-space rectangle (x, y) and depth range the map covers for `needed`, keeping
  // `held` while it still fits; pure (tests).
  struct Box {
    glm::vec3 lo{0}, hi{0};
    bool valid = false;
  };
  static Box HoldOrRefit(const Box& held, const glm::vec3& neededLo, const glm::vec3& neededHi, float texelsPerSide);

 private:
  struct Target {
    GLuint framebuffer = 0, texture = 0;
  };
  bool Allocate(int size);
  static bool AllocateTarget(Target& t, int size);
  void Bind(const Target& t);
  Target still_, moving_;
  bool sampleStill_ = false;
  int size_ = 0;
  bool active_ = false;
  Box held_;
  glm::vec3 heldSun_{0};
  uint64_t version_ = 0;
  glm::mat4 lightViewProj_{1};
  glm::mat4 shadowMatrix_{1};
  Frustum frustum_{};
  float texelWorld_ = 0.05f;
};

}  // namespace engine
