#pragma once
#include "engine/scene/Component.h"

namespace Client {

// Marks a stage's back-wall object (hidden until the player reaches the stage).
class StageBackWall : public engine::Cloneable<StageBackWall> {};

}  // namespace Client
