#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

namespace engine {

class Font;

// The next mip level of an RGBA8 image (rows from the top): max(1, size / 2) each way, each
// texel the mean of the 2x2 texels under it (at an odd edge the last row or column is
// shared). Made on the CPU: llvmpipe's glGenerateMipmap draws every level through its blit
// shaders, which costs tens of milliseconds the first time a sprite size is seen.
std::vector<uint8_t> HalveRgba(const uint8_t* rgba, int width, int height);

// GPU copies of font atlases and UI sprites, uploaded on first use and again when their
// CPU side changed. Needs a current GL context.
class GlTextures {
 public:
  GlTextures() = default;
  GlTextures(const GlTextures&) = delete;
  GlTextures& operator=(const GlTextures&) = delete;
  ~GlTextures();

  GLuint FontAtlas(Font& font);
  // 0 for an unknown sprite id. Uploaded with its whole mip chain.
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
