#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/render/DrawList2D.h"
#include "engine/render/InstanceList.h"
#include "engine/scene/Component.h"

namespace engine {

// Text in the 3D world (runners' name labels). The text lies in the object's x-y plane,
// centred on the object and reading along +x; it reads the right way round when looked at
// along the object's forward (+z) axis, so a label turned to look away from the camera
// faces it. With `faceCamera` it turns itself to the main camera every frame instead.
//
//   auto* label = nickname->AddComponent<TextLabel>("Runner 3");
//   label->fontSize = 0.6f;  // world units per line
class TextLabel : public Cloneable<TextLabel>, public Listed<TextLabel> {
 public:
  TextLabel() = default;
  explicit TextLabel(std::string t) : text(std::move(t)) {}

  std::string text;                 // UTF-8; '\n' breaks lines
  glm::vec4 color{1};
  float fontSize = 0.5f;            // height of a line in world units (times the object's scale)
  TextAlign alignment = TextAlign::Center;
  bool bold = true;
  glm::vec4 outlineColor{0, 0, 0, 0.6f};  // alpha 0: no outline
  bool faceCamera = false;
  bool depthTest = true;            // false: drawn over the scene (never hidden by objects)

  void SetText(std::string t) { text = std::move(t); }
  bool IsVisible() const { return isActiveAndEnabled() && !text.empty() && color.a > 0; }
};

}  // namespace engine
