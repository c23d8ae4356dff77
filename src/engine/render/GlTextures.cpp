/*
 * Copies glyph atlases and sprite images into GL textures and hands out their ids. FontAtlas and
 * Sprite compare the version in their cache entry with that of the source, and upload again under
 * the same texture id when they differ. An upload leaves the texture bound while a cache hit binds
 * nothing, so the caller has to bind the returned id itself. Sprites get their smaller levels from
 * repeated calls to HalveRgba.
 */
#include "engine/render/GlTextures.h"

#include <algorithm>

#include "engine/render/Font.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

// The new texture stays bound on return; White uploads straight into it.
GLuint NewTexture(GLint filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Uploads `rgba` as level 0 of the bound texture and every smaller level down to 1x1.
void UploadWithMipChain(int width, int height, const uint8_t* rgba) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  std::vector<uint8_t> level;
  // The mipmap filter used for sprites needs each level down to 1x1: 5x3 is followed by 2x1, then
  // 1x1.
  for (int l = 1; width > 1 || height > 1; ++l) {
    level = HalveRgba(rgba, width, height);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    rgba = level.data();
  }
}

}  // namespace

std::vector<uint8_t> HalveRgba(const uint8_t* rgba, int width, int height) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < w; ++x) {
      // The clamp matters when a side is 1 texel: 2 * x + 1 would lie past the edge, so column 0
      // is read twice.
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) { return static_cast<int>(rgba[(static_cast<size_t>(py) * width + px) * 4 + c]); };
        const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        // Adding 2 rounds to the nearest value: 0, 0, 0 and 255 give 257 / 4 = 64.
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

GlTextures::~GlTextures() {
  for (auto& [f, e] : fonts_) glDeleteTextures(1, &e.texture);
  for (auto& [id, e] : sprites_) glDeleteTextures(1, &e.texture);
  if (white_) glDeleteTextures(1, &white_);
}

GLuint GlTextures::FontAtlas(Font& font) {
  Entry& e = fonts_[&font];
  // Glyphs added after this check reach the texture at the next call, so lay out the text first.
  if (e.texture && e.version == font.atlasVersion()) return e.texture;
  if (!e.texture) e.texture = NewTexture(GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               font.atlas().data());
  e.version = font.atlasVersion();
  return e.texture;
}

GLuint GlTextures::Sprite(int id) {
  // The engine:: prefix is required, since inside this class Sprite names the method.
  const engine::Sprite* s = SpriteRegistry::Get(id);
  if (!s) return 0;
  Entry& e = sprites_[id];
  if (e.texture && e.version == s->version) return e.texture;
  if (!e.texture) e.texture = NewTexture(GL_LINEAR_MIPMAP_LINEAR);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  UploadWithMipChain(s->width, s->height, s->rgba.data());
  e.version = s->version;
  return e.texture;
}

GLuint GlTextures::White() {
  if (!white_) {
    white_ = NewTexture(GL_NEAREST);
    const unsigned char px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  }
  return white_;
}

}  // namespace engine
