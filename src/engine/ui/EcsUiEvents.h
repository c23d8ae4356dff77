#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;

// A tap on a named widget, on an entity of its own in the level world. One-frame: the emitter
// registers it to be stripped at the very end of the update pipeline, so every system of the
// run after the tap sees it once.
struct EcsUiClickEvent {
  std::string widgetName;  // the tapped widget's object name ("start.start")
  Ref<GameObject> sender;  // the tapped widget's object (null once destroyed)
  glm::vec2 position{0};   // pointer position in screen pixels
  int button = 0;          // pointer button (0: primary, touch)
};

// A tap on a cell of a list, on an entity of its own in the level world. The game registers
// where it is stripped.
struct EcsUiCellClick {
  int id = 0;              // the cell's index among its siblings
  std::string widgetName;  // the list's widget name ("hatPopup.cell")

  // A recycled component starts with no name; `id` keeps what it held.
  static void AutoReset(EcsUiCellClick& c) { c.widgetName.clear(); }
};

}  // namespace engine
