#pragma once
#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

// The six planes of a view volume, for culling.
struct Frustum {
  glm::vec4 planes[6];  // inside where dot(plane.xyz, p) + plane.w >= 0

  // The planes of the clip volume of `viewProj` (OpenGL clip space).
  static Frustum FromMatrix(const glm::mat4& viewProj);
  bool Intersects(const Bounds& worldBox) const;
};

// What every pass of one frame needs to know about the camera and the picture.
struct RenderView {
  int width = 1;
  int height = 1;
  glm::mat4 view{1};
  glm::mat4 projection{1};
  glm::mat4 viewProj{1};
  glm::vec3 position{0};
  glm::vec3 forward{0, 0, 1};
  glm::vec3 right{1, 0, 0};
  glm::vec3 up{0, 1, 0};
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float fieldOfView = 60.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float time = 0;
  Frustum frustum{};
};

}  // namespace engine
