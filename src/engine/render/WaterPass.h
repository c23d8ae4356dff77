#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/render/GlProgram.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

// Draws every visible WaterSurface as a translucent wave grid after the opaque scene.
class WaterPass {
 public:
  bool Init(std::string& error);
  void Draw(const RenderView& view, const RenderSettings& settings, uint64_t frame);
  int drawCalls() const { return drawCalls_; }

 private:
  std::shared_ptr<const Mesh> Grid(int cellsX, int cellsZ);
  GlProgram program_;
  GpuMeshCache meshes_;
  std::map<std::pair<int, int>, std::shared_ptr<const Mesh>> grids_;
  int drawCalls_ = 0;
};

}  // namespace engine
