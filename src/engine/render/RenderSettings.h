#pragma once
#include <glm/glm.hpp>

namespace engine {

// The scene's light and atmosphere, shared by every camera. Content sets it per level
// (RenderSettings::Current().fogEnd = 120); colours are sRGB 0..1. Plain data: it can be
// set headless.
struct RenderSettings {
  // Sky gradient by the height of the view direction: bottom (straight down) -> horizon ->
  // top (straight up). The fog takes the sky's colour, so the far scene melts into it.
  glm::vec3 skyTopColor{0.23f, 0.52f, 0.92f};
  glm::vec3 skyHorizonColor{0.76f, 0.88f, 0.98f};
  glm::vec3 skyBottomColor{0.52f, 0.70f, 0.86f};

  // The sun: the direction its light travels (pointing down into the scene).
  glm::vec3 sunDirection{-0.5f, -0.75f, 0.3f};
  glm::vec3 sunColor{1.0f, 0.96f, 0.88f};
  float sunIntensity = 0.8f;
  // Hemisphere light: what faces up gets the sky part, what faces down the ground part.
  glm::vec3 ambientSkyColor{0.62f, 0.70f, 0.82f};
  glm::vec3 ambientGroundColor{0.40f, 0.38f, 0.42f};

  // Distance fog, linear from start to end (world units from the camera).
  bool fog = true;
  float fogStart = 40.0f;
  float fogEnd = 160.0f;

  // Sun shadows: drawn within this distance of the camera; 0 turns them off.
  float shadowDistance = 60.0f;
  float shadowStrength = 0.6f;  // 1: shadowed parts get no sun at all
  // Texels per side; the map covers only what is in view. 512 gives soft shadows cheaply
  // on a software rasteriser; 2048 is crisp on any GPU.
  int shadowMapSize = 512;

  // The sky's colour along a view direction with the given y (-1 down .. 1 up); the sky
  // shader computes the same.
  glm::vec3 SkyColor(float directionY) const;

  static RenderSettings& Current();
  // Back to the defaults (tests, scene changes that want a clean slate).
  static void Reset() { Current() = RenderSettings{}; }
};

}  // namespace engine
