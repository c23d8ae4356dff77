#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "runners/WaterRise.h"

namespace Client {

// The level's water. Its object's world height is the elimination line: a runner whose
// ground lies below it is out. WaterRiseSystem moves it by `rise` while the race runs.
class WaterView : public engine::Cloneable<WaterView> {
 public:
  std::vector<glm::vec3> stagePositions;  // per-level marks; nothing reads them
  WaterRise rise;                         // the level's schedule of the rise

  // The water's current height.
  float Height() const;
};

}  // namespace Client
