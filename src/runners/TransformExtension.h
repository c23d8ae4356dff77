#pragma once

namespace engine {
class Transform;
}

namespace Client {

struct TransformExtension {
  // Moves `transform` to world height `y`, keeping x and z.
  static void SetPositionY(engine::Transform* transform, float y);
};

}  // namespace Client
