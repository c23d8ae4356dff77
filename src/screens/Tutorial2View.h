#pragma once
#include "engine/scene/Component.h"

namespace Client {

// Marks a level that shows the climbing hint (SceneData::tutorial2View); it has no fields.
class Tutorial2View : public engine::Cloneable<Tutorial2View> {};

}  // namespace Client
