#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace Client {

// A hat model the level builder can make from the renderer's primitive shapes. A look is
// written in the hat catalogue as "SHAPE #main [#accent]", e.g. "tophat #202020 #c03030".
struct HatLook {
  enum class Shape { Cap, Cone, TopHat, Crown, Beanie, Horns, Halo, Bucket, Antenna, Cube };
  Shape shape = Shape::Cap;
  glm::vec4 main{1};
  glm::vec4 accent{1};  // the band, brim or tip; the main colour when not given
};

// The look described by `text`; empty when the shape is unknown or a colour is malformed.
std::optional<HatLook> ParseHatLook(std::string_view text);
// The shape names a look may start with, in a fixed order (for messages).
const std::vector<std::string>& HatShapeNames();

}  // namespace Client
