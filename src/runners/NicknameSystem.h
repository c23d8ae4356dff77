#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class SceneData;
}

namespace Client::Systems {

// Keeps every name label turned away from the camera, so that it reads facing the viewer.
class NicknameSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  SceneData* _sceneData = nullptr;
  engine::ecs::Filter* _labels = nullptr;  // Nickname
};

}  // namespace Client::Systems
