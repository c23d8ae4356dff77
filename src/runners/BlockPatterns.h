#pragma once
#include <memory>

#include <glm/vec4.hpp>

namespace engine {
class Mesh;
}

namespace Client {

// Patterns on a runner's blocks, so that colour is not the only cue to whose they are: thin
// bands of a contrasting colour around the block, in slot 1 of a copy of the block's mesh.
//   1 one band round the middle      5 bands at both ends
//   2 two upright bands              6 two thin bands lengthwise
//   3 one wide upright band          7 a grid: the middle band and two upright ones
//   4 a cross: middle and upright    8 three thin upright bands
namespace BlockPatterns {

inline constexpr int kCount = 8;

// `plain` (a block's mesh) with pattern `pattern` (1..kCount) in slot 1; `plain` itself for
// 0 or a pattern out of range. One mesh per plain mesh and pattern.
std::shared_ptr<const engine::Mesh> Patterned(const std::shared_ptr<const engine::Mesh>& plain, int pattern);
// The plain mesh a patterned one was made from; `mesh` itself when it is not one of them.
std::shared_ptr<const engine::Mesh> PlainOf(const std::shared_ptr<const engine::Mesh>& mesh);

// The colour of the bands on a block of `color`: dark on light colours, light on dark ones.
glm::vec4 InkFor(const glm::vec4& color);

}  // namespace BlockPatterns
}  // namespace Client
