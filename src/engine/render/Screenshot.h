#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An RGBA picture, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // The pixel at column x, row y (from the top); {0,0,0,0} outside.
  struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
  };
  Pixel At(int x, int y) const;
};

// Reads the bound framebuffer's colour (before the swap: afterwards its content is gone),
// rows flipped to top-first and alpha forced to 255.
Image ReadFramebuffer(int width, int height);
// Writes a PNG; false with one line for the user when the file cannot be written.
bool WritePng(const Image& image, const std::string& path, std::string& error);
// Whether `path` can be written (checked before rendering, so a bad path fails at once).
// Leaves no file behind.
bool CheckWritable(const std::string& path, std::string& error);

}  // namespace engine
