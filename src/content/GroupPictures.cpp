#include "content/GroupPictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Sprite.h"
#include "levels/LevelGroupConfig.h"

namespace Client::GroupPictures {
namespace {

struct Palette {
  glm::vec3 skyTop, skyBottom, land, water, tower;
  float hills;   // how tall the land rises (0..1 of the picture)
  float rough;   // how jagged its outline is
};

// One palette per group position, repeating: a bright harbour, a warm canyon, a dark storm.
const Palette kPalettes[] = {
    {{0.36f, 0.68f, 0.98f}, {0.78f, 0.9f, 1.0f}, {0.3f, 0.62f, 0.32f}, {0.16f, 0.45f, 0.86f}, {0.96f, 0.77f, 0.1f}, 0.18f, 0.3f},
    {{0.98f, 0.6f, 0.3f}, {1.0f, 0.86f, 0.6f}, {0.72f, 0.33f, 0.18f}, {0.2f, 0.5f, 0.75f}, {0.95f, 0.95f, 0.9f}, 0.42f, 1.0f},
    {{0.2f, 0.22f, 0.35f}, {0.45f, 0.48f, 0.62f}, {0.22f, 0.26f, 0.3f}, {0.12f, 0.25f, 0.45f}, {0.9f, 0.35f, 0.3f}, 0.26f, 0.6f},
    {{0.55f, 0.35f, 0.8f}, {0.9f, 0.7f, 0.95f}, {0.35f, 0.2f, 0.5f}, {0.25f, 0.35f, 0.8f}, {0.3f, 0.95f, 0.8f}, 0.3f, 0.5f},
};

// A rounded square mask, 1 inside, soft at the edge.
float RoundedMask(float x, float y, float size, float radius) {
  const float cx = std::clamp(x, radius, size - radius), cy = std::clamp(y, radius, size - radius);
  const float d = std::hypot(x - cx, y - cy);
  return std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
}

std::vector<uint8_t> Paint(const Palette& p, int seed) {
  const int n = kSize;
  std::vector<uint8_t> rgba(static_cast<size_t>(n * n * 4));
  const float waterLine = n * 0.78f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float fx = (x + 0.5f) / n, fy = (y + 0.5f) / n;
      glm::vec3 c = glm::mix(p.skyTop, p.skyBottom, fy);
      // The land: two sine waves of the group's roughness.
      const float ridge = n * (0.72f - p.hills * (0.6f + 0.4f * std::sin(fx * 6.3f + seed * 1.7f)) -
                               0.05f * p.rough * std::sin(fx * 23.0f + seed));
      if (y + 0.5f > ridge) c = p.land * (0.85f + 0.15f * fy);
      // The tower in the middle: three stacked blocks with a gap of shade between them.
      const float tx = std::abs(fx - 0.5f);
      if (tx < 0.13f && fy > 0.3f && fy < 0.8f) {
        const float block = std::fmod((fy - 0.3f) / 0.1666f, 1.0f);
        c = block < 0.12f ? p.tower * 0.6f : p.tower * (tx < 0.1f ? 1.0f : 0.8f);
      }
      // The crown on top.
      if (fy > 0.2f && fy < 0.3f && tx < 0.09f && (fy > 0.255f || std::fmod(fx * 22.0f, 2.0f) < 1.0f))
        c = glm::vec3(1.0f, 0.84f, 0.2f);
      // The water, with one bright wave line.
      if (y + 0.5f > waterLine) {
        c = p.water * (1.0f - 0.3f * (y - waterLine) / (n - waterLine));
        if (std::abs(y + 0.5f - waterLine - 2.5f - 1.5f * std::sin(fx * 25.0f)) < 1.2f) c = glm::mix(c, glm::vec3(1), 0.6f);
      }
      const float alpha = RoundedMask(x + 0.5f, y + 0.5f, static_cast<float>(n), n * 0.18f);
      uint8_t* px = &rgba[static_cast<size_t>((y * n + x) * 4)];
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
      px[3] = static_cast<uint8_t>(std::lround(alpha * 255));
    }
  return rgba;
}

}  // namespace

void Register(const LevelGroupConfig& groups) {
  constexpr int kPaletteCount = static_cast<int>(sizeof(kPalettes) / sizeof(kPalettes[0]));
  for (size_t g = 0; g < groups.groups.size(); ++g) {
    const std::string& name = groups.groups[g].sprite;
    if (name.empty() || engine::SpriteRegistry::Find(name) >= 0) continue;
    const int i = static_cast<int>(g);
    // Painted when first drawn: a run without a window paints none.
    engine::SpriteRegistry::RegisterPainted(name, kSize, kSize, [i] { return Paint(kPalettes[i % kPaletteCount], i); });
  }
}

}  // namespace Client::GroupPictures
