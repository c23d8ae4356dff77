#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/DrawList2D.h"
#include "engine/render/RenderView.h"

namespace engine {

class Camera;

struct RenderStats {
  int drawCalls = 0;
  int meshInstances = 0;  // mesh parts drawn (shadow casters included)
  int particles = 0;
  bool hadCamera = false;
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

  const RenderStats& stats() const { return stats_; }
  // The view of the last frame (cameras, tests).
  const RenderView& lastView() const { return view_; }
  // The renderer that exists (one per GL context), or null (headless).
  static Renderer* Current();

  // The view of `camera` for a picture of `width` x `height`.
  static RenderView MakeView(const Camera& camera, int width, int height, float time);

 private:
  struct Passes;
  std::unique_ptr<Passes> passes_;
  const DrawList2D* drawList_ = nullptr;
  RenderView view_;
  RenderStats stats_;
  uint64_t frame_ = 0;
};

}  // namespace engine
