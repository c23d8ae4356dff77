#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ray.h"
#include "engine/render/InstanceList.h"
#include "engine/scene/Component.h"

namespace engine {

// A view into the scene from its object's pose: it looks along the object's +z with +y up
// and +x to the right. The projection fills the whole screen (Screen::width x height).
//
// Screen points are drawable pixels with the origin at the top-left corner, y down, and z
// the distance in front of the camera along its forward axis (world units). Viewport
// points are the same scaled to 0..1 ((0, 0) top-left, (1, 1) bottom-right).
// All projections work headless: they use the camera's pose and the current Screen size.
class Camera : public Cloneable<Camera>, public Listed<Camera> {
 public:
  float fieldOfView = 60.0f;     // vertical, degrees (a CameraBrain on the object overrides it)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units (orthographic)

  // The camera that draws the scene: the first active enabled camera tagged "MainCamera",
  // else the first active enabled camera; null when there is none.
  static Camera* main();

  float aspect() const;
  // The vertical field of view in use: that of an enabled CameraBrain on the same object
  // (it blends between virtual cameras), else fieldOfView.
  float activeFieldOfView() const;
  int pixelWidth() const;
  int pixelHeight() const;
  // World -> camera space (left-handed: +z is in front of the camera).
  glm::mat4 worldToCameraMatrix() const;
  // Camera space -> OpenGL clip space, for the screen's aspect or a given one.
  glm::mat4 projectionMatrix() const { return ProjectionFor(aspect()); }
  glm::mat4 ProjectionFor(float aspect) const;
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  // The ray from the camera through a point of the screen or viewport (picking).
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  Ray ViewportPointToRay(const glm::vec2& viewport) const;
};

}  // namespace engine
