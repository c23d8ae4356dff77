/*
 * Builds UI objects in code from a few small steps that the larger helpers share. The element
 * functions create the object and its UiRect, the Add functions put a graphic on it, and the
 * button and label helpers chain the two. The returned pointer is the place to set what the
 * arguments don't cover.
 */
#include "engine/ui/UiFactory.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EcsUiEmitter.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"

namespace engine {

GameObject* CreateUiCanvas(const std::string& name, glm::vec2 referenceResolution, bool withEmitter) {
  GameObject* go = GameObject::Create(name);
  go->AddComponent<Canvas>()->referenceResolution = referenceResolution;
  if (withEmitter) go->AddComponent<EcsUiEmitter>();
  return go;
}

GameObject* CreateUiElement(const std::string& name, Transform* parent) {
  GameObject* go = GameObject::Create(name, parent);
  // A new UiRect is a centred 100 by 100 box, so filling the parent has to be asked for.
  go->AddComponent<UiRect>()->Stretch();
  return go;
}

GameObject* CreateUiElement(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 size,
                            glm::vec2 position) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<UiRect>()->Pin(anchor, size, position);
  return go;
}

UiImage* AddUiImage(GameObject* element, glm::vec4 color, float cornerRadius) {
  auto* image = element->AddComponent<UiImage>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

UiLabel* AddUiLabel(GameObject* element, std::string text, float fontSize, glm::vec4 color) {
  auto* label = element->AddComponent<UiLabel>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  label->color = color;
  return label;
}

UiButton* CreateUiButton(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 size,
                         glm::vec2 position, glm::vec4 color, const std::string& text, float fontSize) {
  GameObject* go = CreateUiElement(name, parent, anchor, size, position);
  // The radius is a quarter of the shorter side: a 400 by 120 button gets 30. The image is also
  // what takes the taps, as a label's raycastTarget starts off.
  AddUiImage(go, color, std::min(size.x, size.y) * 0.25f);
  auto* button = go->AddComponent<UiButton>();
  // The label is a child, so it draws over the image.
  if (!text.empty()) AddUiLabel(CreateUiElement(name + ".label", go->transform()), text, fontSize);
  return button;
}

UiLabel* CreateUiLabel(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 size,
                       glm::vec2 position, std::string text, float fontSize, glm::vec4 color) {
  return AddUiLabel(CreateUiElement(name, parent, anchor, size, position), std::move(text), fontSize, color);
}

}  // namespace engine
