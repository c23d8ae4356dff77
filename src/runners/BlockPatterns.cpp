/*
 * Builds and caches block meshes with contrasting bands. Patterned looks up a mesh and pattern
 * pair and on a miss has Build append the boxes listed by BandsOf to a copy of the plain mesh.
 * Each result is also entered in a second map, through which PlainOf finds the way back. Nothing
 * is removed from either map, so the meshes made here stay alive with them.
 */
#include "runners/BlockPatterns.h"

#include <map>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"

namespace Client::BlockPatterns {
namespace {

// A band: a box around the block, a little larger than it across, `thin` along one axis.
struct Band {
  glm::vec3 center;  // in fractions of the block's size
  glm::vec3 size;    // fractions of the block's size; above 1 reaches round the block
};

constexpr float kWrap = 1.03f;  // how far a band stands out of the faces it covers

std::vector<Band> BandsOf(int pattern) {
  const Band middle{{0, 0, 0}, {kWrap, 0.3f, kWrap}};
  // Bands are centred on x: upright(0.25, 0.12) covers 0.19 to 0.31 of the block's width, where
  // the faces are at -0.5 and 0.5.
  auto upright = [](float x, float width) { return Band{{x, 0, 0}, {width, kWrap + 0.02f, kWrap}}; };
  switch (pattern) {
    case 1: return {middle};
    case 2: return {upright(-0.25f, 0.12f), upright(0.25f, 0.12f)};
    case 3: return {upright(0, 0.26f)};
    case 4: return {middle, upright(0, 0.14f)};
    case 5: return {upright(-0.42f, 0.14f), upright(0.42f, 0.14f)};
    case 6: return {{{0, -0.28f, 0}, {kWrap, 0.16f, kWrap}}, {{0, 0.28f, 0}, {kWrap, 0.16f, kWrap}}};
    case 7: return {middle, upright(-0.28f, 0.1f), upright(0.28f, 0.1f)};
    case 8: return {upright(-0.3f, 0.08f), upright(0, 0.08f), upright(0.3f, 0.08f)};
    default: return {};
  }
}

engine::Mesh Build(const engine::Mesh& plain, int pattern) {
  const glm::vec3 size = plain.bounds.max - plain.bounds.min, centre = plain.bounds.center();
  engine::MeshBuilder b;
  b.Append(plain, glm::mat4(1), 0);
  const engine::Mesh box = engine::Meshes::Box();
  for (const Band& band : BandsOf(pattern)) {
    // Scaling comes first, then the move. On a block 2 wide, a band at 0.25 with width 0.12 is
    // centred 0.5 from the middle and is 0.24 wide.
    const glm::mat4 place = glm::scale(glm::translate(glm::mat4(1), centre + band.center * size), band.size * size);
    b.Append(box, place, 1);
  }
  return b.Build(plain.name + "Pattern" + std::to_string(pattern));
}

using Key = std::pair<const engine::Mesh*, int>;
std::map<Key, std::shared_ptr<const engine::Mesh>>& Made() {
  static std::map<Key, std::shared_ptr<const engine::Mesh>> made;
  return made;
}
std::map<const engine::Mesh*, std::shared_ptr<const engine::Mesh>>& Plains() {
  static std::map<const engine::Mesh*, std::shared_ptr<const engine::Mesh>> plains;
  return plains;
}

}  // namespace

std::shared_ptr<const engine::Mesh> Patterned(const std::shared_ptr<const engine::Mesh>& plain, int pattern) {
  if (!plain || pattern < 1 || pattern > kCount) return plain;
  auto& slot = Made()[{plain.get(), pattern}];
  if (!slot) {
    slot = std::make_shared<const engine::Mesh>(Build(*plain, pattern));
    // Holding the plain mesh here also keeps its address from being reused, which the raw pointer
    // in Made's key depends on.
    Plains()[slot.get()] = plain;
  }
  return slot;
}

std::shared_ptr<const engine::Mesh> PlainOf(const std::shared_ptr<const engine::Mesh>& mesh) {
  // A null mesh is not found either and comes back as null.
  const auto it = Plains().find(mesh.get());
  return it == Plains().end() ? mesh : it->second;
}

glm::vec4 InkFor(const glm::vec4& color) {
  // Green weighs most: pure green gives 0.7152 and gets dark ink, pure red gives 0.2126 and gets
  // light ink. Alpha plays no part.
  const float luminance = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
  return luminance > 0.45f ? glm::vec4(0.08f, 0.08f, 0.1f, 1) : glm::vec4(0.96f, 0.96f, 0.96f, 1);
}

}  // namespace Client::BlockPatterns
