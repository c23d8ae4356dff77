#include "frame/EcsStartup.h"

#include "engine/sdk/AnalyticsSdk.h"
#include "engine/scene/GameObject.h"
#include "frame/CanvasView.h"
#include "frame/Config.h"
#include "frame/LevelStartup.h"
#include "frame/SceneData.h"
#include "kestrum/Service.h"
#include "levels/LevelGroupConfig.h"
#include "match/GameSession.h"

namespace Client {

// Services that live exactly as long as one level world.
struct EcsStartup::LevelServices {};

void EcsStartup::Start() {
  _world = std::make_unique<engine::ecs::World>();
  _systems = std::make_unique<engine::ecs::Systems>(*_world);
  _fixedUpdateSystems = std::make_unique<engine::ecs::Systems>(*_world);
  _levelServices = std::make_shared<LevelServices>();

  AddUpdateSystems(*_systems);
  InjectUpdateSystems(*_systems);

  _fixedUpdateSystems->Inject(sceneData);

  _systems->ResolveInjections();
  _fixedUpdateSystems->ResolveInjections();
  _systems->Init();
  _fixedUpdateSystems->Init();
}

// The update pipeline, one row per entry, in the order every system relies on.
void EcsStartup::AddUpdateSystems(engine::ecs::Systems& s) {
  (void)s;
}

void EcsStartup::InjectUpdateSystems(engine::ecs::Systems& s) {
  if (sceneData) s.Inject(sceneData->levelGroupConfig);
  s.Inject(static_cast<engine::IAnalyticsReporter*>(engine::AnalyticsSdk::Instance()));
  s.Inject(Kestrum::Service<GameSession>::Get(false));
  s.Inject(config);
  s.Inject(canvasView);
  s.Inject(sceneData);
}

void EcsStartup::Update() {
  if (_systems) _systems->Run();
}

void EcsStartup::FixedUpdate() {
  if (_fixedUpdateSystems) _fixedUpdateSystems->Run();
}

void EcsStartup::OnDestroy() {
  if (!_systems) return;  // the scene never started: nothing was built
  _systems->Destroy();
  _systems.reset();
  _fixedUpdateSystems->Destroy();
  _fixedUpdateSystems.reset();
  _world->Destroy();
  _world.reset();
  _levelServices.reset();
}

EcsStartup* AddLevelStartup(engine::GameObject* holder, SceneData* sceneData, CanvasView* canvasView,
                            const Config* config, engine::EcsUiEmitter* emitter) {
  auto* startup = holder->AddComponent<EcsStartup>();
  startup->sceneData = sceneData;
  startup->canvasView = canvasView;
  startup->config = config;
  startup->ecsUiEmitter = emitter;
  return startup;
}

}  // namespace Client
