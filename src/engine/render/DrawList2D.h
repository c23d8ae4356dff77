#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class TextAlign { Left, Center, Right };

// One flat item of the UI, in window pixels (origin top-left, y down).
struct DrawItem2D {
  enum class Kind { Rect, Sprite, Text };
  Kind kind = Kind::Rect;
  glm::vec2 min{0};          // top-left corner
  glm::vec2 max{0};          // bottom-right corner
  glm::vec4 color{1};        // rgba, 0..1 (tint for sprites and text)
  float cornerRadius = 0;    // rounded corners of rects and sprites, pixels
  bool grayscale = false;    // desaturate (the grey look of unavailable buttons)
  int spriteId = -1;         // for Kind::Sprite: a sprite registered with the renderer
  std::string text;          // for Kind::Text: UTF-8, '\n' breaks lines
  float fontSize = 24;       // pixels
  TextAlign align = TextAlign::Center;
  bool bold = true;
  glm::vec4 outlineColor{0, 0, 0, 0};  // alpha 0: no outline
};

// The UI of one frame, drawn in order (later items on top) over the 3D view.
struct DrawList2D {
  std::vector<DrawItem2D> items;
  void Clear() { items.clear(); }
};

}  // namespace engine
