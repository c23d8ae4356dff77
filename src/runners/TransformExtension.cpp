/*
 * Reads the whole position, replaces y and writes it back, as a null transform is ignored.
 */
#include "runners/TransformExtension.h"

#include "engine/scene/Transform.h"

namespace Client {

void TransformExtension::SetPositionY(engine::Transform* transform, float y) {
  if (!transform) return;
  glm::vec3 position = transform->position();
  position.y = y;
  transform->SetPosition(position);
}

}  // namespace Client
