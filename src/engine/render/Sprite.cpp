/*
 * Keeps the process's sprites in one list where the id is the index, beside a list of painters for
 * those whose pixels are still to be made. Register and RegisterPainted append, and Get runs a
 * pending painter before it hands out the sprite. Nothing is removed, so an id stays good once
 * given.
 */
#include "engine/render/Sprite.h"

#include <deque>
#include <memory>

#include <stb_image.h>

namespace engine {
namespace {

std::deque<Sprite>& Sprites() {  // a deque keeps Get's pointers valid as sprites are added
  static std::deque<Sprite> sprites;
  return sprites;
}

// The painters of the sprites not painted yet, by id.
std::vector<SpritePainter>& Painters() {
  static std::vector<SpritePainter> painters;
  return painters;
}

// The painter list may be shorter than the sprite list, since Register does not grow it; a missing
// slot means nothing is pending. The painter is moved out and its slot cleared before the call, so
// it runs once and may itself register sprites, which can reallocate the list.
void PaintIfPending(int id) {
  auto& painters = Painters();
  if (id >= static_cast<int>(painters.size()) || !painters[id]) return;
  const SpritePainter paint = std::move(painters[id]);
  painters[id] = nullptr;
  Sprite& s = Sprites()[id];
  std::vector<uint8_t> rgba = paint();
  if (rgba.size() == static_cast<size_t>(s.width) * s.height * 4)
    s.rgba = std::move(rgba);
  else
    s.rgba.assign(static_cast<size_t>(s.width) * s.height * 4, 0);
}

bool SizeMatches(int w, int h, const std::vector<uint8_t>& rgba) {
  return w > 0 && h > 0 && rgba.size() == static_cast<size_t>(w) * h * 4;
}

}  // namespace

int SpriteRegistry::Register(std::string name, int w, int h, std::vector<uint8_t> rgba) {
  if (!SizeMatches(w, h, rgba)) return -1;
  Sprites().push_back({std::move(name), w, h, std::move(rgba), 1});
  return static_cast<int>(Sprites().size()) - 1;
}

int SpriteRegistry::RegisterPainted(std::string name, int w, int h, SpritePainter paint) {
  if (w <= 0 || h <= 0 || !paint) return -1;
  Sprites().push_back({std::move(name), w, h, {}, 1});
  const int id = static_cast<int>(Sprites().size()) - 1;
  // Gives plain sprites registered earlier an empty slot: after three calls of Register this id is
  // 3, and slots 0 to 2 hold no painter.
  Painters().resize(Sprites().size());
  Painters()[id] = std::move(paint);
  return id;
}

int SpriteRegistry::Load(const std::string& path, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels yields RGBA whatever the image holds, hence the factor 4 in the copy
  // below.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(path.c_str(), &w, &h, &channels, 4), stbi_image_free);
  if (!pixels) {
    error = "cannot load the image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return -1;
  }
  std::vector<uint8_t> rgba(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 4);
  return Register(path, w, h, std::move(rgba));
}

bool SpriteRegistry::Update(int id, int w, int h, std::vector<uint8_t> rgba) {
  if (id < 0 || id >= Count() || !SizeMatches(w, h, rgba)) return false;
  if (id < static_cast<int>(Painters().size())) Painters()[id] = nullptr;  // new pixels replace the pending picture
  Sprite& s = Sprites()[id];
  s.width = w;
  s.height = h;
  s.rgba = std::move(rgba);
  ++s.version;
  return true;
}

const Sprite* SpriteRegistry::Get(int id) {
  if (id < 0 || id >= Count()) return nullptr;
  PaintIfPending(id);
  return &Sprites()[id];
}

bool SpriteRegistry::IsPainted(int id) {
  return id >= 0 && id < Count() && (id >= static_cast<int>(Painters().size()) || !Painters()[id]);
}

int SpriteRegistry::Find(const std::string& name) {
  for (int i = 0; i < Count(); ++i)
    if (Sprites()[i].name == name) return i;
  return -1;
}

int SpriteRegistry::Count() { return static_cast<int>(Sprites().size()); }

}  // namespace engine
