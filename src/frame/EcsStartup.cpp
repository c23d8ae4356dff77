/*
 * Builds a level's world when its scene starts, steps it and takes it apart again. Start fills two
 * pipelines that share one world, gives them the services and scene objects they ask for, and only
 * then initialises them. Update and FixedUpdate each run their own pipeline. OnDestroy undoes this
 * in an order that keeps whatever the systems point to alive until they are gone.
 */
#include "frame/EcsStartup.h"

#include "ads/AdService.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/ui/EcsUiEmitter.h"
#include "engine/scene/GameObject.h"
#include "frame/CanvasView.h"
#include "frame/Config.h"
#include "frame/LevelPipeline.h"
#include "frame/LevelStartup.h"
#include "frame/SceneData.h"
#include "kestrum/Service.h"
#include "frame/GameSaves.h"
#include "levels/LevelGroupConfig.h"
#include "match/GameSession.h"
#include "match/LeaderboardService.h"
#include "runners/StagesService.h"
#include "sound/SoundService.h"
#include "frame/DisplaySettings.h"

namespace Client {

// Services that live exactly as long as one level world.
struct EcsStartup::LevelServices {
  LeaderboardService leaderboardService;
  StagesService stagesService;
};

void EcsStartup::Start() {
  _world = std::make_unique<engine::ecs::World>();
  _systems = std::make_unique<engine::ecs::Systems>(*_world);
  _fixedUpdateSystems = std::make_unique<engine::ecs::Systems>(*_world);
  // Must exist before InjectUpdateSystems, which hands out raw addresses of its members.
  _levelServices = std::make_shared<LevelServices>();

  AddPipelineRows(*_systems, LevelUpdateRows());
  InjectUpdateSystems(*_systems);

  AddPipelineRows(*_fixedUpdateSystems, LevelFixedUpdateRows());
  _fixedUpdateSystems->Inject(sceneData);

  // Injections are resolved in both pipelines before either one's Init; the update systems then
  // initialise first.
  _systems->ResolveInjections();
  _fixedUpdateSystems->ResolveInjections();
  _systems->Init();
  _fixedUpdateSystems->Init();
}

void EcsStartup::InjectUpdateSystems(engine::ecs::Systems& s) {
  s.Inject(&_levelServices->leaderboardService);
  // sceneData may be null, so its field is read only behind this check.
  if (sceneData) s.Inject(const_cast<LevelGroupConfig*>(sceneData->levelGroupConfig));
  s.Inject(Kestrum::Service<AdService>::Get(false));
  s.Inject(static_cast<engine::IAnalyticsReporter*>(engine::AnalyticsSdk::Instance()));
  s.Inject(Kestrum::Service<GameSession>::Get(false));
  s.Inject(Kestrum::Service<SoundService>::Get(false));
  s.Inject(Kestrum::Service<DisplayOptions>::Get(false));
  // The saves are checked for null because their members are read here. The systems only borrow
  // these pointers; the saves object keeps ownership.
  if (GameSaves* saves = Kestrum::Service<GameSaves>::Get(false)) {
    s.Inject(saves->moneyService.get());
    s.Inject(saves->skinService.get());
    s.Inject(saves->gameStats.get());
    s.Inject(saves->levelState.get());
    s.Inject(saves);
  }
  // The emitter registers its own click type to be stripped at the very end of the run.
  if (ecsUiEmitter) engine::InjectUi(s, ecsUiEmitter);
  s.Inject(config);
  s.Inject(&_levelServices->stagesService);
  s.Inject(canvasView);
  s.Inject(sceneData);
}

void EcsStartup::Update() {
  // _systems is null before Start and after OnDestroy, and a frame then does nothing.
  if (_systems) _systems->Run();
}

void EcsStartup::FixedUpdate() {
  if (_fixedUpdateSystems) _fixedUpdateSystems->Run();
}

void EcsStartup::OnDestroy() {
  if (!_systems) return;  // the scene never started: nothing was built
  // The emitter is detached first, so it does not keep a pointer to a world about to be freed.
  if (ecsUiEmitter) ecsUiEmitter->SetWorld(nullptr);
  _systems->Destroy();
  _systems.reset();
  _fixedUpdateSystems->Destroy();
  _fixedUpdateSystems.reset();
  // The world goes after both pipelines, which were built on a reference to it, and the level
  // services go last because systems were given their addresses.
  _world->Destroy();
  _world.reset();
  _levelServices.reset();
}

EcsStartup* AddLevelStartup(engine::GameObject* holder, SceneData* sceneData, CanvasView* canvasView,
                            const Config* config, engine::EcsUiEmitter* emitter) {
  // The fields are filled after AddComponent returns, so Start has to come later than this: it
  // reads them when injecting.
  auto* startup = holder->AddComponent<EcsStartup>();
  startup->sceneData = sceneData;
  startup->canvasView = canvasView;
  startup->config = config;
  startup->ecsUiEmitter = emitter;
  return startup;
}

}  // namespace Client
