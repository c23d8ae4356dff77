/*
 * Makes the runner, block and arrow meshes and assembles hats out of primitive shapes. The three
 * meshes are built on first use and then shared by later callers, while each hat is a new object
 * tree whose parts go through AddShape. Materials come from a cache that lives as long as the
 * process, so parts with the same name and colour get the same one.
 */
#include "content/ContentLooks.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "content/LevelData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace Client::ContentLooks {
namespace {

using engine::PrimitiveType;

// Scales first and moves second, so `position` is in the units of the finished mesh and is not
// itself scaled.
glm::mat4 Place(const glm::vec3& position, const glm::vec3& scale) {
  return glm::scale(glm::translate(glm::mat4(1), position), scale);
}

}  // namespace

engine::MaterialPtr Material(const std::string& name, const glm::vec4& color) {
  static std::map<std::tuple<std::string, float, float, float, float>, engine::MaterialPtr> cache;
  // The colour is compared exactly, so the slightest difference makes another material. A new key
  // gives an empty slot, which is filled here once.
  auto& slot = cache[{name, color.r, color.g, color.b, color.a}];
  if (!slot) slot = engine::Material::Create(name, color);
  return slot;
}

namespace {

// The runner's parts; `detail` scales the facets of every round part (1: the full mesh).
engine::Mesh BuildRunner(float detail, const std::string& name) {
  // Rounds to the nearest count but never goes below 4, which keeps round parts solid at low
  // detail. At 0.6, 16 facets become 10, while 5 would become 3 and is raised to 4.
  auto segments = [&](int n) { return std::max(4, static_cast<int>(n * detail + 0.5f)); };
  engine::MeshBuilder b;
  const engine::Mesh capsule = engine::Meshes::Capsule(0.5f, 2.0f, segments(16), segments(5));
  const engine::Mesh head = engine::Meshes::Sphere(0.5f, segments(16), segments(10));
  // Hands and eyes are a few pixels across in a race: finer facets would only cost
  // triangles the rasteriser sets up for nothing.
  const engine::Mesh hand = engine::Meshes::Sphere(0.5f, segments(10), segments(6));
  const engine::Mesh eye = engine::Meshes::Sphere(0.5f, segments(8), segments(5));
  // The last argument is the material slot, so whoever draws the runner must supply its materials
  // in this order: face and hands, body, eyes.
  b.Append(head, Place({0, 1.52f, 0}, glm::vec3(0.5f)), 0);
  b.Append(hand, Place({-0.36f, 0.85f, 0.04f}, glm::vec3(0.18f)), 0);
  b.Append(hand, Place({0.36f, 0.85f, 0.04f}, glm::vec3(0.18f)), 0);
  b.Append(capsule, Place({0, 0.72f, 0}, {0.62f, 0.55f, 0.55f}), 1);  // body
  // Both eyes lie about 0.24 from the head's centre on its +z side, which makes that side the
  // face.
  b.Append(eye, Place({-0.1f, 1.58f, 0.21f}, glm::vec3(0.09f)), 2);
  b.Append(eye, Place({0.1f, 1.58f, 0.21f}, glm::vec3(0.09f)), 2);
  return b.Build(name);
}

}  // namespace

std::shared_ptr<const engine::Mesh> RunnerMesh() {
  static const std::shared_ptr<const engine::Mesh> mesh = [] {
    engine::Mesh full = BuildRunner(1.0f, "Runner");
    // The coarse runner goes into the shadow map, and is drawn from far off.
    full.simpler = std::make_shared<const engine::Mesh>(BuildRunner(0.6f, "RunnerFar"));
    full.simplerBeyond = 40.0f;
    // The coarse mesh has to be attached before this move, because the shared mesh is const from
    // here on.
    return std::make_shared<const engine::Mesh>(std::move(full));
  }();
  return mesh;
}

std::shared_ptr<const engine::Mesh> BlockMesh() {
  static const std::shared_ptr<const engine::Mesh> mesh = std::make_shared<const engine::Mesh>(
      engine::Meshes::RoundedBox({LevelUnits::kBlockWidth, LevelUnits::kBlockHeight, LevelUnits::kBlockDepth}, 0.05f, 1));  // one bevel segment: as cheap as a box
  return mesh;
}

std::shared_ptr<const engine::Mesh> ArrowMesh() {
  static const std::shared_ptr<const engine::Mesh> mesh = [] {
    engine::MeshBuilder b;
    b.Append(engine::Meshes::Box(), Place({0, 0, -0.35f}, {0.35f, 0.15f, 0.8f}), 0);
    // The quarter turn about x swings the cone's tip from +y to +z. The scale below acts before
    // that turn: 0.9 is the head's width, 0.6 its length along z and 0.15 its thickness from top
    // to bottom.
    const glm::mat4 head = glm::rotate(glm::translate(glm::mat4(1), {0, 0, 0.3f}), glm::radians(90.0f), {1, 0, 0});
    b.Append(engine::Meshes::Cone(0.5f, 1.0f, 20), glm::scale(head, {0.9f, 0.6f, 0.15f}), 0);
    return std::make_shared<const engine::Mesh>(b.Build("Arrow"));
  }();
  return mesh;
}

// The size goes on the part's own transform, so it does not stretch `localPosition`. The renderer
// is returned so that a caller can adjust the material further, as the halo does.
engine::MeshRenderer* AddShape(engine::Transform* parent, const std::string& name, PrimitiveType type,
                               const glm::vec3& localPosition, const glm::vec3& size, engine::MaterialPtr material,
                               const glm::vec3& localEulerDegrees) {
  engine::GameObject* part = engine::GameObject::Create(name, parent);
  part->transform()->SetLocalPosition(localPosition);
  part->transform()->SetLocalEulerAngles(localEulerDegrees);
  part->transform()->SetLocalScale(size);
  return part->AddComponent<engine::MeshRenderer>(type, std::move(material));
}

// The parts are children of one new object, so a hat is shown, hidden or moved as a whole. They
// are placed relative to the top of the head, with +z to the front.
engine::GameObject* BuildHat(const HatLook& look, const std::string& name, engine::Transform* parent) {
  engine::GameObject* hat = engine::GameObject::Create(name, parent);
  engine::Transform* t = hat->transform();
  const auto main = Material("Hat", look.main);
  const auto accent = Material("HatAccent", look.accent);
  using S = HatLook::Shape;
  switch (look.shape) {
    case S::Cap:
      AddShape(t, "Crown", PrimitiveType::Sphere, {0, -0.02f, 0}, {0.52f, 0.34f, 0.52f}, main);
      // Shifted along +z, so the brim sticks out over the face.
      AddShape(t, "Brim", PrimitiveType::Cylinder, {0, -0.03f, 0.24f}, {0.4f, 0.02f, 0.32f}, accent);
      break;
    case S::Cone:
      AddShape(t, "Cone", PrimitiveType::Cone, {0, 0.22f, 0}, {0.36f, 0.5f, 0.36f}, main);
      AddShape(t, "Tip", PrimitiveType::Sphere, {0, 0.49f, 0}, glm::vec3(0.1f), accent);
      break;
    case S::TopHat:
      AddShape(t, "Brim", PrimitiveType::Cylinder, {0, 0, 0}, {0.62f, 0.02f, 0.62f}, main);
      AddShape(t, "Body", PrimitiveType::Cylinder, {0, 0.22f, 0}, {0.4f, 0.22f, 0.4f}, main);
      // Slightly wider than the body (0.41 against 0.4), so the band shows around it instead of
      // vanishing inside. The bucket's band and the cube's stripe do the same.
      AddShape(t, "Band", PrimitiveType::Cylinder, {0, 0.07f, 0}, {0.41f, 0.04f, 0.41f}, accent);
      break;
    case S::Crown:
      AddShape(t, "Ring", PrimitiveType::Cylinder, {0, 0.06f, 0}, {0.46f, 0.07f, 0.46f}, main);
      for (int i = 0; i < 5; ++i) {
        // Five points 72 degrees apart, starting at the front: i = 0 lands at x 0, z 0.19, and i =
        // 1 at about x 0.18, z 0.06. Each gem shares its point's angle but sits further out, at
        // 0.23, half the ring's width.
        const float a = glm::radians(72.0f * i);
        AddShape(t, "Point", PrimitiveType::Cone, {std::sin(a) * 0.19f, 0.2f, std::cos(a) * 0.19f},
                 {0.1f, 0.16f, 0.1f}, main);
        AddShape(t, "Gem", PrimitiveType::Sphere, {std::sin(a) * 0.23f, 0.07f, std::cos(a) * 0.23f}, glm::vec3(0.06f),
                 accent);
      }
      break;
    case S::Beanie:
      AddShape(t, "Wool", PrimitiveType::Sphere, {0, 0, 0}, {0.54f, 0.42f, 0.54f}, main);
      AddShape(t, "Pompom", PrimitiveType::Sphere, {0, 0.22f, 0}, glm::vec3(0.14f), accent);
      break;
    case S::Horns:
      AddShape(t, "Helmet", PrimitiveType::Sphere, {0, -0.02f, 0}, {0.54f, 0.36f, 0.54f}, main);
      // A positive turn about z tips the cone towards -x and a negative one towards +x, so both
      // horns lean outwards.
      AddShape(t, "HornL", PrimitiveType::Cone, {-0.28f, 0.12f, 0}, {0.1f, 0.3f, 0.1f}, accent, {0, 0, 35});
      AddShape(t, "HornR", PrimitiveType::Cone, {0.28f, 0.12f, 0}, {0.1f, 0.3f, 0.1f}, accent, {0, 0, -35});
      break;
    case S::Halo: {
      // The material name "Halo" keeps this one apart in the cache from a "Hat" material of the
      // same colour, which should not glow.
      auto* ring = AddShape(t, "Ring", PrimitiveType::Cylinder, {0, 0.28f, 0}, {0.5f, 0.015f, 0.5f},
                            Material("Halo", look.main));
      // The glow is the hat's own colour at 80 percent, with alpha left out.
      ring->material().emission = glm::vec3(look.main) * 0.8f;
      break;
    }
    case S::Bucket:
      AddShape(t, "Brim", PrimitiveType::Cylinder, {0, 0, 0}, {0.66f, 0.02f, 0.66f}, main);
      AddShape(t, "Body", PrimitiveType::Cylinder, {0, 0.12f, 0}, {0.46f, 0.12f, 0.46f}, main);
      AddShape(t, "Band", PrimitiveType::Cylinder, {0, 0.04f, 0}, {0.47f, 0.03f, 0.47f}, accent);
      break;
    case S::Antenna:
      AddShape(t, "Band", PrimitiveType::Cylinder, {0, 0, 0}, {0.5f, 0.04f, 0.5f}, main);
      AddShape(t, "Rod", PrimitiveType::Cylinder, {0, 0.2f, 0}, {0.04f, 0.2f, 0.04f}, main);
      AddShape(t, "Ball", PrimitiveType::Sphere, {0, 0.42f, 0}, glm::vec3(0.13f), accent);
      break;
    case S::Cube:
      AddShape(t, "Cube", PrimitiveType::RoundedBox, {0, 0.12f, 0}, glm::vec3(0.42f), main);
      AddShape(t, "Stripe", PrimitiveType::Box, {0, 0.12f, 0}, {0.43f, 0.08f, 0.43f}, accent);
      break;
  }
  // Switched off only after the parts are attached; the caller activates the hat when it is to be
  // worn.
  hat->SetActive(false);
  return hat;
}

}  // namespace Client::ContentLooks
