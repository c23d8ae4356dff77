#pragma once
#include <string>

#include <glm/glm.hpp>

namespace engine {

class GameObject;
class Transform;
class UiButton;
class UiImage;
class UiLabel;
class UiRect;

// Short-hands for building UI in code. Every element gets a UiRect; anchors, sizes and
// positions are in canvas units with y down (see UiRect).

// A root object with a Canvas and, when `withEmitter`, an EcsUiEmitter for its taps.
GameObject* CreateUiCanvas(const std::string& name, glm::vec2 referenceResolution = {1080, 1920},
                           bool withEmitter = true);
// An empty element stretched over its parent (a screen, a popup, a list of cells).
GameObject* CreateUiElement(const std::string& name, Transform* parent);
// An element pinned at `anchor` of its parent with a fixed size, its pivot `position` away.
GameObject* CreateUiElement(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 size,
                            glm::vec2 position = glm::vec2(0));
UiImage* AddUiImage(GameObject* element, glm::vec4 color, float cornerRadius = 0);
UiLabel* AddUiLabel(GameObject* element, std::string text, float fontSize, glm::vec4 color = glm::vec4(1));
// A button named `name` (its widget name): a rounded image and, when `text` is not empty, a
// label child stretched over it.
UiButton* CreateUiButton(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 size,
                         glm::vec2 position, glm::vec4 color, const std::string& text = "",
                         float fontSize = 48);
// A label pinned at `anchor` of its parent.
UiLabel* CreateUiLabel(const std::string& name, Transform* parent, glm::vec2 anchor, glm::vec2 size,
                       glm::vec2 position, std::string text, float fontSize, glm::vec4 color = glm::vec4(1));

}  // namespace engine
