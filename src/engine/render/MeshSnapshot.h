#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class GameObject;
class Mesh;

// One mesh of a snapshot: its placement and a colour per material slot.
struct SnapshotPart {
  std::shared_ptr<const Mesh> mesh;
  glm::mat4 model{1};
  std::vector<glm::vec4> slotColors;  // the last one serves the slots beyond it
  std::vector<glm::vec3> slotEmission;
};

// How a snapshot looks at its parts.
struct SnapshotView {
  float yawDegrees = 25;    // turns the view about the up axis (0: looking at the parts' +z side)
  float pitchDegrees = 20;  // looks down onto the parts
  float margin = 0.08f;     // free border, a fraction of the picture's size
  glm::vec3 lightDirection{-0.4f, 0.8f, 0.6f};  // towards the light
  int supersample = 3;      // samples per pixel along each axis (smooth edges)
};

// A small picture of meshes drawn on the CPU, so interface icons (hat tiles, previews) show
// the very models of the game without a GL context (headless runs build them too). The
// parts are fitted into the picture with an orthographic view; pixels they do not cover stay
// transparent. Returns width * height * 4 RGBA bytes, rows from the top.
std::vector<uint8_t> RenderSnapshot(const std::vector<SnapshotPart>& parts, int width, int height,
                                    const SnapshotView& view = {});

// The parts of every mesh renderer under `root` (inactive ones included), placed relative to
// `root`, with their materials' colours.
std::vector<SnapshotPart> SnapshotPartsOf(const GameObject& root);

}  // namespace engine
