#pragma once
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Client {

// The scene's settings of the flying-coin reward (SceneData::coinMoverView).
class CoinMoverView : public engine::Cloneable<CoinMoverView> {
 public:
  engine::Transform* parent = nullptr;               // the flying coins' parent, inside the interface
  std::vector<engine::Transform*> prefabs;           // coin template, per coin id
  std::vector<engine::Transform*> targetPositions;   // where the coins fly, per coin id (the counter)
  engine::AnimationCurve moveCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);  // flight time -> progress
  engine::Camera* uiCamera = nullptr;                // the camera of the interface; none for a screen overlay

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
