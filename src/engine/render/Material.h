#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

// How a surface looks. Materials are shared assets: renderers point at them, so changing a
// shared material changes every object that uses it (a runner's colour on its body and on
// the blocks it carries). Colours are sRGB, 0..1.
struct Material {
  std::string name;
  glm::vec4 color{1};         // base colour; alpha < 1 draws the surface translucent
  glm::vec3 emission{0};      // light of its own, added after lighting (glowing crowns, coins)
  float smoothness = 0.15f;   // 0: matte, 1: a tight bright highlight
  bool unlit = false;         // draw `color` as it is (no sun, no shade; fog still applies)

  bool transparent() const { return color.a < 0.999f; }

  static std::shared_ptr<Material> Create(std::string name, const glm::vec4& color) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    return m;
  }
  // The plain white material given to renderers without one.
  static const std::shared_ptr<Material>& Default();
};

using MaterialPtr = std::shared_ptr<Material>;

// A colour from 0-255 sRGB components (content code reads better with these).
inline glm::vec4 Rgb255(int r, int g, int b, int a = 255) {
  return glm::vec4(r, g, b, a) / 255.0f;
}

}  // namespace engine
