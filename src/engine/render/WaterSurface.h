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
// The surface is a grid that is fine (`resolution` cells across `detailSize`) around the
// point under the main camera and coarser with distance, where its cells get small on screen
// and the waves flatten out into the distance; so a sea of any size costs about the same.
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
  float detailSize = 48.0f;   // side of the finely gridded square around the camera
  // Cells across that square: the facets of the low-poly swell. Every cell costs two
  // triangles per frame; keep a few of them per wave length.
  int resolution = 32;
  // Boxes standing in the water (world axis-aligned, at most kMaxFoamBoxes are drawn): a soft
  // band of foam rings each one where it meets the surface, and water just over a top that
  // has gone under turns pale, so floors and water meet without hard edges.
  struct FoamBox {
    glm::vec3 min{0}, max{0};
  };
  static constexpr int kMaxFoamBoxes = 16;
  std::vector<FoamBox> foamBoxes;

  // The waves' displacement above the object's height at a local (x, z) and a time where
  // the grid is fine; the water shader evaluates the same sum. Waves shorter than about
  // four cells of the grid are smoothed away (the grid could not show them).
  float WaveOffset(float x, float z, float time) const;
  // How strongly each of the three waves shows on cells of this size (0..1).
  glm::vec3 WaveWeights(float cellSize) const;
  float detailCellSize() const;
  // The grid's lines along one axis of `extent` (local, -extent/2..extent/2): even steps of
  // detail / cells within detail * kFineReach of `eye` (the point under the camera, `height` above the
  // water), then steps that double where cells that size would look about as large on
  // screen, at most kMaxCoarserLevel times. Lines lie on whole steps, so they stay put while
  // the eye moves.
  static constexpr int kMaxCoarserLevel = 6;
  static constexpr float kFineReach = 1.0f / 4;  // of detailSize, from the eye
  static std::vector<float> GridLines(float extent, float eye, float height, float detail, int cells);

  bool IsVisible() const { return isActiveAndEnabled() && size.x > 0 && size.y > 0; }
};

}  // namespace engine
