#pragma once
#include "engine/scene/Component.h"

namespace engine {
class Transform;
class UiButton;
}  // namespace engine

namespace Client {

class SkinButton;

// The hat shop popup (CanvasView::hatPopup): the hat cells in hat-id order and the two ways
// to unlock a hat. While it is shown the start screen ignores the start tap.
class HatPopup : public engine::Cloneable<HatPopup> {
 public:
  engine::Transform* buttonsParent = nullptr;  // one child per hat cell
  engine::UiButton* coinButton = nullptr;      // "hatPopup.buyCoin"
  engine::UiButton* rvButton = nullptr;        // "hatPopup.buyAdRv"

  // The number of cells (children of buttonsParent).
  int GetButtonsCount() const;
  // The SkinButton of cell `i`; null when there is no such cell.
  SkinButton* GetButton(int i) const;

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
