#pragma once
#include <cstdint>
#include <unordered_map>

#include <epoxy/gl.h>

namespace engine {

class Font;

// GPU copies of font atlases and UI sprites, uploaded on first use and again when their
// CPU side changed. Needs a current GL context.
class GlTextures {
 public:
  GlTextures() = default;
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;
  ~GlTextures();

  GLuint FontAtlas(Font& font);
  // 0 for an unknown sprite id.
  GLuint Sprite(int id);
  // A 1x1 white texture (rects drawn by the textured UI program).
  GLuint White();

 private:
  struct Entry {
    GLuint texture = 0;
    uint64_t version = 0;
  };
  std::unordered_map<const Font*, Entry> fonts_;
  std::unordered_map<int, Entry> sprites_;
  GLuint white_ = 0;
};

}  // namespace engine
