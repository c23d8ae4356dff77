#pragma once
#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class Transform;
class UiButton;
class UiImage;
class UiLabel;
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
  // The runner wearing the chosen hat, and the hat's name (both optional).
  engine::UiImage* previewImage = nullptr;
  engine::UiLabel* previewLabel = nullptr;
  // The sprite of the runner wearing hat `id` (-1: bare-headed), made when first asked.
  std::function<int(int id)> previewSprite;

  // The number of cells (children of buttonsParent).
  int GetButtonsCount() const;
  // The SkinButton of cell `i`; null when there is no such cell.
  SkinButton* GetButton(int i) const;
  // Shows the runner wearing hat `id` (-1: none) with the hat's name in the preview.
  void ShowPreview(int id, const std::string& name) const;

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
