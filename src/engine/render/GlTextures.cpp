#include "engine/render/GlTextures.h"

#include "engine/render/Font.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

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

}  // namespace

GlTextures::~GlTextures() {
  for (auto& [f, e] : fonts_) glDeleteTextures(1, &e.texture);
  for (auto& [id, e] : sprites_) glDeleteTextures(1, &e.texture);
  if (white_) glDeleteTextures(1, &white_);
}

GLuint GlTextures::FontAtlas(Font& font) {
  Entry& e = fonts_[&font];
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
  const engine::Sprite* s = SpriteRegistry::Get(id);
  if (!s) return 0;
  Entry& e = sprites_[id];
  if (e.texture && e.version == s->version) return e.texture;
  if (!e.texture) e.texture = NewTexture(GL_LINEAR_MIPMAP_LINEAR);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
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
