#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class UiImage;
}  // namespace engine

namespace Client {

// One hat's cell in the shop: three looks (closed, worn, owned), one shown at a time, and the
// hat's picture in the worn and owned looks.
class SkinButton : public engine::Cloneable<SkinButton> {
 public:
  engine::GameObject* closedState = nullptr;
  engine::GameObject* activeState = nullptr;
  engine::GameObject* openedState = nullptr;
  engine::UiImage* activeImage = nullptr;
  engine::UiImage* openedImage = nullptr;

  // Hides the three looks.
  void DisableStates();
  // Puts the sprite of this name into both pictures (an unknown name draws their plain colour).
  void SetSprite(const std::string& spriteName);

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
