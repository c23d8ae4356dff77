#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// An RGBA image for the UI (icons, coins, panels), registered once and drawn by id from
// DrawItem2D::spriteId. No GL here: the renderer uploads a sprite when it is first drawn
// or after it changed, so sprites can be registered headless.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top
  uint64_t version = 0;       // changes with every Update
};

// Paints a sprite's pixels (width * height * 4 bytes) when they are first needed.
using SpritePainter = std::function<std::vector<uint8_t>()>;

class SpriteRegistry {
 public:
  // Registers an image and returns its id (>= 0); -1 when the size and pixels disagree.
  static int Register(std::string name, int width, int height, std::vector<uint8_t> rgba);
  // Registers an image whose pixels `paint` makes on the first Get (when the renderer first
  // draws it): the id and size exist at once, the work only when the picture is shown, so
  // a headless run never paints it. Pixels of the wrong size leave a clear image.
  static int RegisterPainted(std::string name, int width, int height, SpritePainter paint);
  // Loads a PNG (or any format stb_image reads); -1 with a one-line `error` on failure.
  static int Load(const std::string& path, std::string& error);
  // Replaces the pixels of a registered sprite; false for an unknown id or a bad size.
  static bool Update(int id, int width, int height, std::vector<uint8_t> rgba);
  // Null for an unknown id; the pointer stays valid for the life of the process. Paints a
  // sprite registered with a painter.
  static const Sprite* Get(int id);
  // Whether the sprite's pixels exist yet (false for one whose painter has not run).
  static bool IsPainted(int id);
  // The id of the first sprite with this name, or -1.
  static int Find(const std::string& name);
  static int Count();
};

}  // namespace engine
