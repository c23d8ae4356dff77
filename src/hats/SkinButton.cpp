/*
 * Switches the looks of one shop cell and sets its picture; the caller hides the looks with
 * DisableStates and then activates the one it wants.
 */
#include "hats/SkinButton.h"

#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiImage.h"

namespace Client {

void SkinButton::DisableStates() {
  for (engine::GameObject* state : {closedState, activeState, openedState})
    if (state) state->SetActive(false);
}

void SkinButton::SetSprite(const std::string& spriteName) {
  const int id = engine::SpriteRegistry::Find(spriteName);
  // The closed look has no picture of its own, so only these two take the sprite.
  for (engine::UiImage* image : {activeImage, openedImage})
    if (image) image->spriteId = id;
}

void SkinButton::OnCloned(const engine::CloneMap& map) {
  closedState = map.Remap(closedState);
  activeState = map.Remap(activeState);
  openedState = map.Remap(openedState);
  activeImage = map.Remap(activeImage);
  openedImage = map.Remap(openedImage);
}

}  // namespace Client
