#pragma once

namespace engine {
class GameObject;
class EcsUiEmitter;
}  // namespace engine

namespace Client {

class SceneData;
class CanvasView;
struct Config;
class EcsStartup;

// Puts the level's EcsStartup on `holder` with its scene bindings; it builds the level world
// when the scene starts.
EcsStartup* AddLevelStartup(engine::GameObject* holder, SceneData* sceneData, CanvasView* canvasView,
                            const Config* config, engine::EcsUiEmitter* emitter);

}  // namespace Client
