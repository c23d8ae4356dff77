/*
 * Converts points between world, viewport and screen space and builds the view and projection
 * matrices for a left-handed camera looking along +z. Screen conversions go through the viewport
 * ones, and rays are made from two unprojected points. Viewport y runs downwards from 0 at the
 * top, and z holds the depth along the view axis rather than a normalized depth.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/ext/matrix_clip_space.hpp>

#include "engine/core/Screen.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// The first active camera with the tag wins; without one, the first active camera is used, and
// null is returned if none is active.
Camera* Camera::main() {
  Camera* fallback = nullptr;
  for (Camera* c : All()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!fallback) fallback = c;
  }
  return fallback;
}

// At least one pixel, so the aspect ratio and the screen conversions never divide by zero.
int Camera::pixelWidth() const { return std::max(1, Screen::width); }
int Camera::pixelHeight() const { return std::max(1, Screen::height); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / pixelHeight(); }

glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  if (!t) return glm::mat4(1);
  // The inverse of the camera's rigid pose (its scale does not affect the view).
  const glm::mat3 r = glm::mat3_cast(t->rotation());
  // For a pure rotation the transpose is the inverse; the translation is then the negated position
  // turned into camera axes.
  const glm::mat3 rt = glm::transpose(r);
  glm::mat4 view(rt);
  view[3] = glm::vec4(-(rt * t->position()), 1);
  return view;
}

// An enabled CameraBrain on the same object overrides the camera's own field of view.
float Camera::activeFieldOfView() const {
  if (const GameObject* go = gameObject())
    if (const auto* brain = go->GetComponent<CameraBrain>(); brain && brain->enabled()) return brain->fieldOfView;
  return fieldOfView;
}

glm::mat4 Camera::ProjectionFor(float aspect) const {
  // Near is kept positive and far beyond it, since the projection divides by their difference.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    // The size is half the height: size 5 at aspect 2 covers 20 by 10 units.
    const float h = orthographicSize, w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(activeFieldOfView(), 1e-3f, 179.0f)), aspect, n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1);
  const glm::vec4 clip = projectionMatrix() * view;
  // A point behind the camera still gets a mirrored position (as the common engines do);
  // its negative z tells the caller it is not in front.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  return {ndc.x * 0.5f + 0.5f, 0.5f - ndc.y * 0.5f, view.z};
}

// Undoes WorldToViewportPoint. At a 90 degree field of view, aspect 2 and depth 10, viewport (1,
// 0.5) becomes (20, 0, 10) in view space.
glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
  const glm::vec2 ndc(vp.x * 2 - 1, 1 - vp.y * 2);
  glm::vec3 viewPoint;
  if (orthographic) {
    const float h = orthographicSize, w = h * aspect();
    viewPoint = {ndc.x * w, ndc.y * h, vp.z};
  } else {
    const float tanHalf = std::tan(glm::radians(std::clamp(activeFieldOfView(), 1e-3f, 179.0f)) * 0.5f);
    viewPoint = {ndc.x * tanHalf * aspect() * vp.z, ndc.y * tanHalf * vp.z, vp.z};
  }
  return glm::vec3(glm::inverse(worldToCameraMatrix()) * glm::vec4(viewPoint, 1));
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 vp = WorldToViewportPoint(world);
  return {vp.x * pixelWidth(), vp.y * pixelHeight(), vp.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s) const {
  return ViewportToWorldPoint({s.x / pixelWidth(), s.y / pixelHeight(), s.z});
}

Ray Camera::ViewportPointToRay(const glm::vec2& vp) const {
  const float n = std::max(nearClipPlane, 1e-4f);
  // Starts on the near plane; a second point one unit deeper gives the direction for both
  // perspective and orthographic cameras.
  const glm::vec3 nearPoint = ViewportToWorldPoint({vp, n});
  const glm::vec3 farPoint = ViewportToWorldPoint({vp, n + 1});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const glm::vec2& s) const {
  return ViewportPointToRay({s.x / pixelWidth(), s.y / pixelHeight()});
}

}  // namespace engine
