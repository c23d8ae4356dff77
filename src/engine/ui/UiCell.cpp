#include "engine/ui/UiCell.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/EcsUiEmitter.h"

namespace engine {

int UiCell::index() const { return transform() ? transform()->GetSiblingIndex() : 0; }

void UiCell::Start() { emitter_ = gameObject()->GetComponentInParent<EcsUiEmitter>(); }

void UiCell::OnTap(const UiTap& tap) {
  if (tap.button != 0) return;
  const int cellIndex = index();
  const auto listeners = onTap;
  for (const auto& listener : listeners)
    if (listener) listener(cellIndex);
  if (!IsAlive() || !gameObject()) return;
  // A cell tapped before it started (same frame as its creation) looks the emitter up now.
  if (!emitter_) emitter_ = gameObject()->GetComponentInParent<EcsUiEmitter>();
  if (EcsUiEmitter* emitter = emitter_.get()) emitter->EmitCellClick(widgetName, cellIndex);
}

}  // namespace engine
