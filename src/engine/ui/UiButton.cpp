/*
 * Tints one graphic from the button's state and passes a tap first to the listeners, then to the
 * emitter above. The UI system drives it: ApplyLook runs in the draw walk just before the object's
 * graphics are appended, and OnTap when a press ends on the button.
 */
#include "engine/ui/UiButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/EcsUiEmitter.h"
#include "engine/ui/UiSystem.h"

namespace engine {

const std::string& UiButton::widgetName() const {
  // Returned by reference, so the case without an object needs a string that outlives the call.
  static const std::string none;
  return gameObject() ? gameObject()->name : none;
}

bool UiButton::isPressed() const { return gameObject() && UiSystem::IsPressed(gameObject()); }

UiGraphic* UiButton::Target() const {
  if (UiGraphic* g = targetGraphic.get()) return g;
  return gameObject() ? gameObject()->GetComponent<UiGraphic>() : nullptr;
}

void UiButton::ApplyLook() {
  UiGraphic* target = Target();
  if (!target) return;
  if (!interactable) {
    target->stateTint = disabledTint;
  } else {
    target->stateTint = isPressed() ? pressedTint : glm::vec4(1);
  }
}

void UiButton::OnTap(const UiTap& tap) {
  if (!interactable || tap.button != 0) return;
  // Listeners may destroy or hide the button; the copy keeps the loop safe.
  const auto listeners = onClick;
  for (const auto& listener : listeners)
    if (listener) listener();
  // The emitter is looked up through this object, which a listener may just have destroyed.
  if (!IsAlive() || !gameObject()) return;
  if (EcsUiEmitter* emitter = gameObject()->GetComponentInParent<EcsUiEmitter>())
    emitter->EmitClick(widgetName(), gameObject(), tap.position, tap.button);
}

void UiButton::OnCloned(const CloneMap& map) { map.RemapInPlace(targetGraphic); }

void UiButton::OnDisable() {
  // A hidden button comes back with its normal look.
  if (UiGraphic* target = Target()) target->stateTint = glm::vec4(1);
}

}  // namespace engine
