#include "content/IconPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Sprite.h"

namespace Client::IconPictures {
namespace {


// Paints an icon from a function of the point (-1..1, y down) that returns a colour with
// its coverage in alpha; four samples per pixel smooth the edges.
std::vector<uint8_t> Paint(const std::function<glm::vec4(glm::vec2)>& shape) {
  std::vector<uint8_t> rgba(static_cast<size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      glm::vec4 sum(0);
      for (int s = 0; s < 4; ++s) {
        const glm::vec2 p((x + 0.25f + 0.5f * (s % 2)) / kSize * 2 - 1, (y + 0.25f + 0.5f * (s / 2)) / kSize * 2 - 1);
        const glm::vec4 c = shape(p);
        sum += glm::vec4(glm::vec3(c) * c.a, c.a);
      }
      sum /= 4.0f;
      const glm::vec3 rgb = sum.a > 0 ? glm::vec3(sum) / sum.a : glm::vec3(0);
      uint8_t* px = &rgba[static_cast<size_t>((y * kSize + x) * 4)];
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
      px[3] = static_cast<uint8_t>(std::lround(std::clamp(sum.a, 0.0f, 1.0f) * 255));
    }
  return rgba;
}

glm::vec4 Gear(glm::vec2 p) {
  const float r = glm::length(p);
  const float a = std::atan2(p.y, p.x);
  const float teeth = std::cos(a * 8) > 0.2f ? 0.9f : 0.7f;
  if (r < 0.3f || r > teeth) return glm::vec4(0);
  return glm::vec4(1, 1, 1, 1);
}

// A block seen slightly from above: the top face lighter than the front.
glm::vec4 Block(glm::vec2 p, glm::vec3 color) {
  if (std::abs(p.x) > 0.85f || p.y < -0.6f || p.y > 0.6f) return glm::vec4(0);
  if (p.y < -0.2f) return glm::vec4(glm::min(color * 1.25f, glm::vec3(1)), 1);
  if (std::abs(p.y + 0.2f) < 0.05f) return glm::vec4(color * 0.7f, 1);
  return glm::vec4(color, 1);
}

glm::vec4 Stair(glm::vec2 p) {
  // Four steps rising to the right.
  if (std::abs(p.x) > 0.9f || p.y > 0.85f) return glm::vec4(0);
  const int step = std::clamp(static_cast<int>((p.x + 0.9f) / 0.45f), 0, 3);
  const float top = 0.85f - 0.42f * (step + 1);
  if (p.y < top) return glm::vec4(0);
  const bool edge = p.y < top + 0.08f;
  return edge ? glm::vec4(1, 1, 1, 1) : glm::vec4(0.85f, 0.9f, 1.0f, 1);
}

glm::vec4 Coin(glm::vec2 p) {
  const float r = glm::length(p);
  if (r > 0.95f) return glm::vec4(0);
  const glm::vec3 gold(0.98f, 0.78f, 0.1f), rim(0.85f, 0.55f, 0.05f), shine(1.0f, 0.93f, 0.55f);
  if (r > 0.78f) return glm::vec4(rim, 1);
  const bool star = std::abs(p.x) < 0.14f && std::abs(p.y) < 0.45f;
  return glm::vec4(star ? shine : gold, 1);
}

// Painted when first drawn: a run without a window paints none.
void RegisterOnce(const char* name, std::function<glm::vec4(glm::vec2)> shape) {
  if (engine::SpriteRegistry::Find(name) < 0)
    engine::SpriteRegistry::RegisterPainted(name, kSize, kSize, [shape = std::move(shape)] { return Paint(shape); });
}

}  // namespace

void Register() {
  RegisterOnce("icon_gear", Gear);
  RegisterOnce("icon_block", [](glm::vec2 p) { return Block(p, glm::vec3(0.96f, 0.77f, 0.1f)); });
  RegisterOnce("icon_stair", Stair);
  RegisterOnce("icon_coin", Coin);
}

}  // namespace Client::IconPictures
