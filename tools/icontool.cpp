// Draws the game's desktop icon from its own models with the CPU snapshot renderer: a runner
// in a crown on a stack of blocks, above the water, on a rounded tile of sky.
//
//   floodtower-icon DIR     writes DIR/floodtower-<N>.png for N = 64, 128 and 256
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ContentLooks.h"
#include "content/HatLook.h"
#include "content/LevelData.h"
#include "engine/render/MeshSnapshot.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"

namespace {

constexpr int kSizes[] = {64, 128, 256};
const glm::vec4 kBody{0.18f, 0.42f, 0.87f, 1};   // the player's blue
const glm::vec4 kBlock{0.96f, 0.55f, 0.16f, 1};  // carried blocks, orange against the blue
const glm::vec3 kSkyTop{0.36f, 0.66f, 0.96f}, kSkyBottom{0.75f, 0.9f, 1.0f};
const glm::vec3 kWater{0.12f, 0.45f, 0.78f};

// The runner, its crown and the blocks under its feet, in the runner's frame.
std::vector<engine::SnapshotPart> IconParts() {
  using namespace Client;
  constexpr int kStack = 4;
  const float lift = kStack * LevelUnits::kBlockHeight;
  std::vector<engine::SnapshotPart> parts;
  for (int i = 0; i < kStack; ++i) {
    engine::SnapshotPart block;
    block.mesh = ContentLooks::BlockMesh();
    block.model = glm::translate(glm::mat4(1), {0, (i + 0.5f) * LevelUnits::kBlockHeight, 0});
    block.slotColors = {i % 2 ? kBlock * glm::vec4(0.85f, 0.85f, 0.85f, 1) : kBlock};
    parts.push_back(block);
  }
  engine::SnapshotPart runner;
  runner.mesh = ContentLooks::RunnerMesh();
  // The body's lowest point is a little above the mesh's origin: stand it on the stack.
  constexpr float kFeet = 0.17f, kHeadTop = 1.72f;
  runner.model = glm::translate(glm::mat4(1), {0, lift - kFeet, 0});
  runner.slotColors = {{1, 0.86f, 0.72f, 1}, kBody, {0.08f, 0.08f, 0.1f, 1}};
  parts.push_back(runner);

  // The crown is the hat shop's, built as objects and read back as parts.
  engine::GameObject* holder = engine::GameObject::Create("IconCrown", nullptr);
  HatLook crown;
  crown.shape = HatLook::Shape::Crown;
  crown.main = {0.98f, 0.8f, 0.2f, 1};
  crown.accent = {0.9f, 0.2f, 0.3f, 1};
  engine::GameObject* hat = ContentLooks::BuildHat(crown, "Crown", holder->transform());
  const glm::mat4 onHead = glm::scale(glm::translate(glm::mat4(1), {0, lift - kFeet + kHeadTop, 0}), glm::vec3(1.25f));
  for (engine::SnapshotPart p : engine::SnapshotPartsOf(*hat)) {
    p.model = onHead * p.model;
    parts.push_back(p);
  }
  engine::GameObject::DestroyImmediate(holder);
  return parts;
}

float RoundedMask(float x, float y, float size, float radius) {
  const float cx = std::clamp(x, radius, size - radius), cy = std::clamp(y, radius, size - radius);
  return std::clamp(radius - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
}

// The tile behind the figure: sky above a band of water, corners rounded off.
glm::vec4 Background(int x, int y, int n) {
  const float fy = (y + 0.5f) / n;
  glm::vec3 c = glm::mix(kSkyTop, kSkyBottom, fy);
  if (fy > 0.8f) c = kWater * (1.0f - 0.35f * (fy - 0.8f) / 0.2f);
  return {c, RoundedMask(x + 0.5f, y + 0.5f, static_cast<float>(n), n * 0.2f)};
}

engine::Image Icon(const std::vector<engine::SnapshotPart>& parts, int n) {
  engine::SnapshotView view;
  view.yawDegrees = 30;
  view.pitchDegrees = 15;
  view.margin = 0.1f;
  view.supersample = n <= 64 ? 4 : 3;
  const std::vector<uint8_t> figure = engine::RenderSnapshot(parts, n, n, view);
  engine::Image image{n, n, std::vector<uint8_t>(static_cast<size_t>(n * n * 4))};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>((y * n + x) * 4);
      const glm::vec4 back = Background(x, y, n);
      const float a = figure[i + 3] / 255.0f;
      for (int k = 0; k < 3; ++k) {
        const float c = glm::mix(back[k], figure[i + static_cast<size_t>(k)] / 255.0f, a);
        image.rgba[i + static_cast<size_t>(k)] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
      }
      // The figure stays whole where it reaches over the tile's rounded corners.
      image.rgba[i + 3] = static_cast<uint8_t>(std::lround(std::max(back.a, a) * 255));
    }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floodtower-icon DIR\n", stderr);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::vector<engine::SnapshotPart> parts = IconParts();
  for (const int n : kSizes) {
    const std::string path = (dir / ("floodtower-" + std::to_string(n) + ".png")).string();
    std::string error;
    if (!engine::WritePng(Icon(parts, n), path, error)) {
      std::fprintf(stderr, "floodtower-icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
