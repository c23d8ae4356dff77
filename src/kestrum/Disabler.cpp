/*
 * Hides the object through a delayed call made by name, which InvokeMethod maps back to Disable.
 */
#include "kestrum/Disabler.h"

#include "engine/scene/GameObject.h"

namespace Kestrum {

void Disabler::OnEnable() { Invoke("Disable", lifeTime); }

void Disabler::Activate() {
  if (!gameObject()->activeSelf()) {
    gameObject()->SetActive(true);  // enabling schedules the timer
    return;
  }
  // Without this, the earlier timer would still hide the object before the new lifeTime is over.
  CancelInvoke("Disable");
  Invoke("Disable", lifeTime);
}

void Disabler::Disable() { gameObject()->SetActive(false); }

bool Disabler::InvokeMethod(std::string_view method) {
  if (method != "Disable") return false;
  Disable();
  return true;
}

}  // namespace Kestrum
