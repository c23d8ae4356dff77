#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/InstanceList.h"
#include "engine/scene/Component.h"

namespace engine {

// An animated translucent water surface: a rectangle of `size` in the object's x and z,
// centred on it, at the object's height, with waves rolling over it. Moving the object up
// raises the water. The waves only change the picture, never the height game logic reads.
//
//   auto* w = water->AddComponent<WaterSurface>();
//   w->size = {80, 80};
class WaterSurface : public Cloneable<WaterSurface>, public Listed<WaterSurface> {
 public:
  glm::vec2 size{60, 60};
  glm::vec4 color{0.16f, 0.55f, 0.86f, 0.78f};  // shallow colour; alpha is the opacity
  glm::vec3 deepColor{0.05f, 0.25f, 0.55f};      // seen when looking straight down
  float waveHeight = 0.15f;   // crest above the rest height, world units
  float waveLength = 8.0f;    // world units between crests of the main wave
  float waveSpeed = 1.2f;     // world units per second
  // Grid cells along the longer side: the facets of the low-poly swell. Every cell costs
  // two triangles per frame; keep a few of them per wave length.
  int resolution = 32;

  // The waves' displacement above the object's height at a local (x, z) and a time; the
  // water shader evaluates the same sum.
  float WaveOffset(float x, float z, float time) const;

  bool IsVisible() const { return isActiveAndEnabled() && size.x > 0 && size.y > 0; }
};

}  // namespace engine
