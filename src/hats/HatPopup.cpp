#include "hats/HatPopup.h"

#include "engine/scene/Transform.h"
#include "engine/ui/UiButton.h"

namespace Client {

int HatPopup::GetButtonsCount() const { return buttonsParent ? buttonsParent->childCount() : 0; }

void HatPopup::OnCloned(const engine::CloneMap& map) {
  buttonsParent = map.Remap(buttonsParent);
  coinButton = map.Remap(coinButton);
  rvButton = map.Remap(rvButton);
}

}  // namespace Client
