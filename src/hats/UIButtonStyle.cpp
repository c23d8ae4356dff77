/*
 * Holds the graphics of one button and swaps their material between grey and default. The list is
 * either filled in beforehand or, with autoFind, gathered in Awake.
 */
#include "hats/UIButtonStyle.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiGraphic.h"

namespace Client {

UIButtonStyle::UIButtonStyle() {
  executionOrder = kExecutionOrder;
  receivesFrameCallbacks = false;
  grayscaleMaterial = engine::UiMaterial::Grayscale();
}

void UIButtonStyle::Awake() {
  if (autoFind) FindGraphics();
}

void UIButtonStyle::OnCloned(const engine::CloneMap& map) {
  // Without this a cloned button would restyle the template's graphics.
  for (auto& g : graphics) map.RemapInPlace(g);
}

namespace {

void CollectGraphics(const engine::GameObject& object, std::vector<engine::Ref<engine::UiGraphic>>& out) {
  for (engine::UiGraphic* g : object.GetComponents<engine::UiGraphic>()) out.emplace_back(g);
  // An inactive child is skipped with its whole subtree, so graphics activated later are not
  // restyled until FindGraphics runs again.
  for (const engine::Transform* child : object.transform()->children())
    if (child->gameObject()->activeSelf()) CollectGraphics(*child->gameObject(), out);
}

}  // namespace

void UIButtonStyle::FindGraphics() {
  graphics.clear();
  CollectGraphics(*gameObject(), graphics);
}

void UIButtonStyle::SetMaterial(const engine::UiMaterial* material) {
  // A reference that no longer resolves is passed over.
  for (const auto& g : graphics)
    if (engine::UiGraphic* graphic = g.get()) graphic->SetMaterial(material);
}

}  // namespace Client
