#pragma once
#include "engine/scene/Transform.h"

namespace Client {

// A place from which a runner climbs a ledge onto the next stage (used by the opponents).
class StageTransitionPoint : public engine::Cloneable<StageTransitionPoint> {
 public:
  engine::Transform* startPoint = nullptr;  // where the climb starts
  engine::Transform* endPoint = nullptr;    // where it ends, on the next stage
  float startDistance = 1;                  // arrival radius at startPoint
  float stopDistance = 1;                   // arrival radius at endPoint

  void OnCloned(const engine::CloneMap& map) override {
    startPoint = map.Remap(startPoint);
    endPoint = map.Remap(endPoint);
  }
};

}  // namespace Client
