/*
 * Points the labels' forward axes along the line from the camera to each label, using the camera
 * transform shared through SceneData, and does nothing while no camera is set.
 */
#include "runners/NicknameSystem.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Screen.h"
#include "engine/scene/Transform.h"
#include "frame/SceneData.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void NicknameSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _labels = &world->Filter<Nickname>().End();
}

void NicknameSystem::Run() {
  if (!engine::Screen::drawn) return;  // a headless run: nobody sees which way a label faces
  if (!_sceneData || !_sceneData->cameraTransform) return;
  const glm::vec3 camera = _sceneData->cameraTransform->position();
  for (const engine::ecs::Entity e : *_labels) {
    engine::Transform* label = world->Get<Nickname>(e).transform;
    // With the camera at (0, 10, -10) and a label at (0, 2, 0), the look direction is (0, -8, 10),
    // away from the viewer.
    if (label) label->SetRotation(engine::LookRotation(label->position() - camera));
  }
}

}  // namespace Client::Systems
