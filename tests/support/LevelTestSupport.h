#pragma once
#include "engine/scene/SceneManager.h"
#include "frame/EcsStartup.h"

namespace testsupport {

// Switches off the loaded level's own world so a test can drive the scene with a pipeline
// of its choice (before the first frame: the level world is then never built).
inline void DisableLevelStartup() {
  for (const auto& o : engine::SceneManager::Get().ActiveScene()->objects())
    if (auto* startup = o->GetComponent<Client::EcsStartup>()) startup->SetEnabled(false);
}

}  // namespace testsupport
