#pragma once
#include <string>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlTextures.h"

namespace engine {

class Font;

// Draws a DrawList2D over the 3D view in its order: rounded rects, sprites and text, each
// optionally grayscale. Consecutive items that share a texture go in one draw, as long as
// each draw's items are of one kind or few pixels.
class UiPass {
 public:
  UiPass() = default;
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;
  ~UiPass();
  bool Init(std::string& error);
  // Builds and uploads the vertices of the list (CPU work, done while the GPU is busy).
  void Prepare(const DrawList2D& list);
  // Off: every draw holds items of one kind, so the program that mixes kinds is not used
  // (the first frame: llvmpipe makes each program ready for drawing at its first draw, its
  // triangle setup for that many values included, about 7 ms for the mixing one). On by
  // default.
  void SetMixKinds(bool on) { mixKinds_ = on; }
  void Draw(int width, int height, GlTextures& textures);
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 shape;   // position relative to the rect centre, half size
    glm::vec4 params;  // corner radius, mode, grayscale, 0
    glm::vec4 outline;
  };
  // A run of vertices drawn with one texture: a font, a sprite, or none (plain rects); and
  // the kinds of item in it (bits 1 << mode), which pick the program that draws it.
  struct Run {
    Font* font = nullptr;
    int sprite = -1;
    size_t first = 0;
    size_t count = 0;
    unsigned modes = 0;
    float area = 0;  // pixels its items cover
  };
  // Largest run, in pixels, that mixes kinds of item.
  static constexpr float kMixedArea = 4096;
  enum Program { kRects, kSprites, kText, kMixed, kPrograms };
  static Program ProgramFor(unsigned modes);
  void AddRect(const DrawItem2D& item, float mode, glm::vec2 uvMin, glm::vec2 uvMax);
  void AddText(const DrawItem2D& item);
  // Starts a run for an item of `mode` covering `area` pixels, unless the last run takes it.
  void StartRun(Font* font, int sprite, float mode, float area);

  GlProgram programs_[kPrograms];
  GLuint vao_ = 0, buffer_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  int drawCalls_ = 0;
  bool mixKinds_ = true;
};

}  // namespace engine
