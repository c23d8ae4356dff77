#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Canvas;
class GameObject;
class UiGraphic;

// Runs the canvases: takes the frame's pointer events (hit testing and taps) and builds the
// frame's draw list.
//
// Order and activity decide everything: canvases go by sortOrder, then hierarchy order;
// inside a canvas children draw over their parent and later siblings over earlier ones, and a
// tap goes to the topmost raycast target under the pointer. Inactive objects, disabled
// graphics and disabled canvases neither draw nor take taps; a graphic covered by another
// raycast target gets nothing. A tap fires on the release of a press, when the release is over
// the same tap target as the press.
class UiSystem {
 public:
  // Hooks the UI into the frame loop (once; every canvas calls it when it is created): the
  // input phase begins the input frame, which hands each pointer event to the UI before the
  // joystick; after the late update the frame's draw list is built, once something draws it.
  static void Install();

  // The draw list of the current frame, for the renderer. The first call says the list is
  // drawn: from then on it is built every frame after the late update (the renderer keeps
  // the reference); a call in a frame that has no list yet builds it at once. Until then
  // nothing is built, so a headless run spends nothing on it.
  static const DrawList2D& DrawList();
  // Builds the draw list of every active canvas and the active joystick's ring, in draw order.
  static void BuildDrawList(DrawList2D& out);

  // The active, enabled root canvases in draw order (the last one takes taps first).
  static std::vector<Canvas*> Canvases();
  // The topmost raycast target under a screen point, or null.
  static UiGraphic* Raycast(glm::vec2 screenPoint);
  // The object whose tap handlers a tap at this point would reach, or null.
  static GameObject* TapTargetAt(glm::vec2 screenPoint);
  // One pointer event, in frame order; returns true when a press landed on a raycast target.
  static bool HandlePointer(const PointerEvent& event);
  // The Back key: taps the button of the topmost shown UiBackAction; false when none is shown.
  // The input phase calls it when Escape (or a gamepad's B) went down this frame.
  static bool HandleBack();
  // True while a press that started on `object` is held over it.
  static bool IsPressed(const GameObject* object);
  // Forgets the current press (test fixtures).
  static void Reset();

  // The joystick's look while it steers.
  static inline bool showJoystick = true;
  static inline glm::vec4 joystickRingColor{1, 1, 1, 0.22f};
  static inline glm::vec4 joystickKnobColor{1, 1, 1, 0.65f};
  static inline float joystickKnobFraction = 0.45f;  // knob radius / ring radius

  // Called by Canvas when it is enabled and disabled.
  static void AddCanvas(Canvas* canvas);
  static void RemoveCanvas(Canvas* canvas);
};

}  // namespace engine
