#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiTapHandler.h"

namespace engine {

// A tappable widget. Its widget name is its object's name ("start.start"); a tap on it goes
// to the `onClick` listeners and, as a click event, to the UI event emitter of its canvas (the
// nearest EcsUiEmitter on it or above it). While a press that started on it is held over it,
// its target graphic is darkened. Only the primary pointer button taps a button.
class UiButton : public Cloneable<UiButton, UiTapHandler> {
 public:
  // A button that is not interactable ignores taps but still keeps them from what lies below.
  bool interactable = true;
  // Tinted while pressed or not interactable; null: the first graphic on the button's object.
  Ref<UiGraphic> targetGraphic;
  glm::vec4 pressedTint{0.72f, 0.72f, 0.72f, 1};
  glm::vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  std::vector<std::function<void()>> onClick;

  const std::string& widgetName() const;
  // True while a press that started on this button is held over it.
  bool isPressed() const;
  // Sets the target graphic's tint from the button's state (the UI does it every frame).
  void ApplyLook();

  void OnTap(const UiTap& tap) override;
  void OnCloned(const CloneMap& map) override;
  void OnDisable() override;

 private:
  UiGraphic* Target() const;
};

}  // namespace engine
