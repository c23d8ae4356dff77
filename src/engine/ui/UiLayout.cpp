#include "engine/ui/UiLayout.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace engine::internal {

UiPlacement RootPlacement(const Canvas& canvas, bool toScreen) {
  UiPlacement p;
  p.local = canvas.rect();
  p.scale = glm::vec2(toScreen ? canvas.scaleFactor() : 1.0f);
  return p;
}

UiPlacement Place(const GameObject& object, const UiPlacement& parent, bool toScreen) {
  if (const Canvas* canvas = object.GetComponent<Canvas>()) return RootPlacement(*canvas, toScreen);
  const UiRect* rect = object.GetComponent<UiRect>();
  if (!rect) return parent;
  UiPlacement p;
  p.local = rect->LayoutIn(parent.local);
  // The element's local scale works about its pivot: pivot + s * (x - pivot) in the parent's
  // layout space, then the parent's own map.
  const glm::vec2 pivot = rect->PivotIn(parent.local);
  const glm::vec3 s3 = object.transform()->localScale();
  const glm::vec2 s(s3.x, s3.y);
  p.offset = parent.offset + parent.scale * (pivot - s * pivot);
  p.scale = parent.scale * s;
  return p;
}

bool PlacementOf(const GameObject& object, bool toScreen, UiPlacement& out) {
  // The chain from the object up to the nearest object with a canvas, which is the root.
  std::vector<const GameObject*> chain;
  const Transform* t = object.transform();
  for (; t; t = t->parent()) {
    chain.push_back(t->gameObject());
    if (t->gameObject()->GetComponent<Canvas>()) break;
  }
  if (!t) return false;
  UiPlacement p;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = Place(**it, p, toScreen);
  out = p;
  return true;
}

bool ParentPlacementOf(const GameObject& object, bool toScreen, UiPlacement& out) {
  if (const Canvas* canvas = object.GetComponent<Canvas>()) {
    out = RootPlacement(*canvas, toScreen);
    return true;
  }
  const Transform* parent = object.transform()->parent();
  return parent && PlacementOf(*parent->gameObject(), toScreen, out);
}

}  // namespace engine::internal
