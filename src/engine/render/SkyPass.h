#pragma once
#include <string>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

// The sky gradient with the sun's glow, drawn behind everything (only where nothing else
// was drawn, so its cost falls with the scene's coverage).
class SkyPass {
 public:
  SkyPass() = default;
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;
  ~SkyPass();
  bool Init(std::string& error);
  void Draw(const RenderView& view, const RenderSettings& settings);

 private:
  GlProgram program_;
  GLuint vao_ = 0;
};

}  // namespace engine
