#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/DrawList2D.h"
#include "engine/render/RenderView.h"

namespace engine {

class Camera;

// The passes of a frame, in the order they run (timed with SetPassTiming).
enum class RenderPass { Prepare, Shadow, Clear, Sky, Opaque, Water, Transparent, Effects, Upscale, Ui, Count };
const char* RenderPassName(RenderPass pass);

struct RenderStats {
  int drawCalls = 0;
  int meshInstances = 0;  // mesh parts drawn (shadow casters included)
  int particles = 0;
  bool hadCamera = false;
  bool shadowRedrawn = false;  // the sun's map of the still casters was drawn again
  int sceneWidth = 0, sceneHeight = 0;  // pixels the 3D scene was drawn at
};

// The forward renderer: the main camera's view of every visible MeshRenderer, WaterSurface,
// ParticleSystem and TextLabel (with sky, sun, shadows and fog from RenderSettings), then the UI's
// DrawList2D over it. Needs a current OpenGL 3.3 context; nothing here runs headless (no
// backend, no renderer). The window backend owns one, points it at the UI canvas's draw
// list and calls Render in LoopPhase::Render at kLoopOrder.
class Renderer {
 public:
  static constexpr int kLoopOrder = 1000;

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and loads the fonts; false with one line for the user.
  bool Init(std::string& error);
  // Draws one frame into the bound framebuffer of `width` x `height` pixels.
  void Render(int width, int height);
  // The 2D list drawn over the scene each frame (read only; null: no UI).
  void SetDrawList(const DrawList2D* list) { drawList_ = list; }
  // The share of the resolution the 3D scene is drawn at (0.25..1), then stretched over
  // the picture; the UI is always drawn at full resolution. 1: straight into the picture.
  void SetSceneScale(float scale);
  float sceneScale() const { return sceneScale_; }
  // Benchmarks: waits for the GPU after every pass and keeps each one's time (slows the
  // frame; the passes no longer overlap).
  void SetPassTiming(bool on) { passTiming_ = on; }
  // Milliseconds of each pass in the last timed frame.
  double passMilliseconds(RenderPass pass) const { return passMs_[static_cast<int>(pass)]; }

  const RenderStats& stats() const { return stats_; }
  // The view of the last frame (cameras, tests).
  const RenderView& lastView() const { return view_; }
  // The renderer that exists (one per GL context), or null (headless).
  static Renderer* Current();

  // The view of `camera` for a picture of `width` x `height`.
  static RenderView MakeView(const Camera& camera, int width, int height, float time);

 private:
  struct Passes;
  struct SceneTarget;
  // Draws the camera's view into the bound framebuffer of `width` x `height`.
  void RenderScene(const Camera& camera, unsigned framebuffer, int width, int height);
  void EndPass(RenderPass pass);
  static void ClearColorAndDepth();
  std::unique_ptr<Passes> passes_;
  std::unique_ptr<SceneTarget> target_;
  float sceneScale_ = 1.0f;
  bool passTiming_ = false;
  double passMs_[static_cast<int>(RenderPass::Count)] = {};
  double passStart_ = 0;
  const DrawList2D* drawList_ = nullptr;
  RenderView view_;
  RenderStats stats_;
  uint64_t frame_ = 0;
  bool sceneDrawn_ = false;  // a camera's view has been drawn
};

}  // namespace engine
