/*
 * Turns a hat's text, such as "tophat #202020 #c03030", into a shape and two colours, with one
 * table of shape names serving both the parser and the list for messages.
 */
#include "content/HatLook.h"

#include <sstream>

#include "content/JsonReader.h"

namespace Client {
namespace {

struct ShapeName {
  const char* name;
  HatLook::Shape shape;
};

// The order here is the order HatShapeNames returns, and a shape without a row cannot be written
// in a look. Names match exactly, capitals included.
constexpr ShapeName kShapes[] = {
    {"cap", HatLook::Shape::Cap},       {"cone", HatLook::Shape::Cone},     {"tophat", HatLook::Shape::TopHat},
    {"crown", HatLook::Shape::Crown},   {"beanie", HatLook::Shape::Beanie}, {"horns", HatLook::Shape::Horns},
    {"halo", HatLook::Shape::Halo},     {"bucket", HatLook::Shape::Bucket}, {"antenna", HatLook::Shape::Antenna},
    {"cube", HatLook::Shape::Cube},
};

}  // namespace

const std::vector<std::string>& HatShapeNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& s : kShapes) n.emplace_back(s.name);
    return n;
  }();
  return names;
}

std::optional<HatLook> ParseHatLook(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string shape, main, accent, extra;
  if (!(in >> shape >> main)) return std::nullopt;
  in >> accent;
  if (in >> extra) return std::nullopt;  // nothing may follow the accent colour
  HatLook look;
  bool known = false;
  for (const auto& s : kShapes)
    if (shape == s.name) {
      look.shape = s.shape;
      known = true;
    }
  if (!known || !ParseColor(main, look.main)) return std::nullopt;
  // The main colour stands in first, so "cone #ff0000" gets a red accent too. An accent that is
  // given but malformed still refuses the whole look.
  look.accent = look.main;
  if (!accent.empty() && !ParseColor(accent, look.accent)) return std::nullopt;
  return look;
}

}  // namespace Client
