#pragma once
#include "engine/scene/Component.h"

namespace engine {
class Transform;
class UiButton;
}  // namespace engine

namespace Client {

// The hat shop popup (CanvasView::hatPopup): its cells, one per hat in hat-id order, and its
// two buy buttons. While it is shown the start screen ignores the start tap.
class HatPopup : public engine::Cloneable<HatPopup> {
 public:
  engine::Transform* buttonsParent = nullptr;  // the hat cells, in hat-id order
  engine::UiButton* coinButton = nullptr;      // "hatPopup.buyCoin"
  engine::UiButton* rvButton = nullptr;        // "hatPopup.buyAdRv"

  // The number of hat cells.
  int GetButtonsCount() const;

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
