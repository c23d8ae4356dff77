/*
 * Reaches the shop's cells by index and fills the preview, checking each scene pointer before use.
 */
#include "hats/HatPopup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "hats/SkinButton.h"

namespace Client {

int HatPopup::GetButtonsCount() const { return buttonsParent ? buttonsParent->childCount() : 0; }

SkinButton* HatPopup::GetButton(int i) const {
  if (i < 0 || i >= GetButtonsCount()) return nullptr;
  // The result is null as well when the child carries no SkinButton, so callers check it.
  return buttonsParent->GetChild(i)->gameObject()->GetComponent<SkinButton>();
}

void HatPopup::ShowPreview(int id, const std::string& name) const {
  if (previewImage && previewSprite) previewImage->spriteId = previewSprite(id);
  if (previewLabel) previewLabel->SetText(name);
}

// The copied pointers still name the template's parts; remapping points them at the clone's own.
void HatPopup::OnCloned(const engine::CloneMap& map) {
  buttonsParent = map.Remap(buttonsParent);
  previewImage = map.Remap(previewImage);
  previewLabel = map.Remap(previewLabel);
  coinButton = map.Remap(coinButton);
  rvButton = map.Remap(rvButton);
}

}  // namespace Client
