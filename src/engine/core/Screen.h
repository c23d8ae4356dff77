#pragma once

namespace engine {

// The size of the picture the frame is drawn into, shared by the renderer, the UI canvas,
// the input module and camera projections.
//
// Screen space everywhere in the engine: drawable pixels, origin at the top-left corner,
// x to the right, y down (the same space as DrawList2D and SDL's mouse coordinates
// multiplied by pixelScale). The window backend updates it before each frame; headless
// runs keep the default size so projections still give stable numbers.
struct Screen {
  static inline int width = 1280;         // drawable width in pixels
  static inline int height = 720;         // drawable height in pixels
  static inline float pixelScale = 1.0f;  // drawable pixels per window coordinate (high-DPI: 2)
  static inline bool fullScreen = false;
  // False while nothing draws the run's pictures (a headless run): work whose only result
  // is on the picture (name labels turned to the camera, badges placed over the 3D scene,
  // particle effects) may be left out. Whoever starts a run without a picture says so.
  static inline bool drawn = true;

  static float aspect() { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
  // Back to the headless default (tests).
  static void Reset() {
    width = 1280;
    height = 720;
    pixelScale = 1.0f;
    fullScreen = false;
    drawn = true;
  }
};

}  // namespace engine
