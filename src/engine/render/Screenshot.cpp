/*
 * Copies the bound framebuffer into a top-first RGBA buffer on the CPU and encodes such buffers as
 * PNG files, with a separate probe of the output path.
 */
#include "engine/render/Screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <epoxy/gl.h>
#include <stb_image_write.h>

namespace engine {

Image::Pixel Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // Widened to size_t before multiplying, so large pictures do not overflow int. At width 4, pixel
  // (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Image ReadFramebuffer(int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<size_t>(width) * height * 4);
  std::vector<uint8_t> raw(img.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows start at the bottom.
  const size_t row = static_cast<size_t>(width) * 4;
  // With height 3, output row 0 comes from raw row 2.
  for (int y = 0; y < height; ++y) std::memcpy(&img.rgba[y * row], &raw[(height - 1 - y) * row], row);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool CheckWritable(const std::string& path, std::string& error) {
  std::error_code ec;
  // Asked before fopen, which creates a missing file.
  const bool existed = std::filesystem::exists(path, ec);
  // Append mode leaves an existing file's content intact, where "wb" would empty it.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    error = "cannot write the screenshot to " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  if (!existed) std::filesystem::remove(path, ec);
  return true;
}

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "no picture to write to " + path;
    return false;
  }
  // Cleared so that an older failure's errno is not reported as this one's cause.
  errno = 0;
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "cannot write the screenshot to " + path + ": " + (errno ? std::strerror(errno) : "write failed");
    return false;
  }
  return true;
}

}  // namespace engine
