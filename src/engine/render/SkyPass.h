#pragma once
#include <string>

#include "engine/render/GlProgram.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"

namespace engine {

// The sky gradient with the sun's glow: the background, drawn first, above the horizon and
// a little under it. Under that the view meets the water (whose grid reaches far) or the
// scene; the picture is cleared to ColorBelowHorizon for the rest.
class SkyPass {
 public:
  SkyPass() = default;
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;
  ~SkyPass();
  bool Init(std::string& error);
  void Draw(const RenderView& view, const RenderSettings& settings);
  // The colour of the sky well under the horizon: the clear colour under the sky.
  static glm::vec3 ColorBelowHorizon(const RenderSettings& settings);

 private:
  GlProgram plain_;    // gradient only
  GlProgram withSun_;  // gradient and the sun, when the sun is in view
  GLuint vao_ = 0, grid_ = 0;
  GLsizei indexCount_ = 0;
  GLuint indices_ = 0;
};

}  // namespace engine
