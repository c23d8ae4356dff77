/*
 * Sets up the boot object and runs a small world that loads the current level. AddBootBehaviours
 * attaches the service start-up and then the boot world, passing each its assets. The boot world's
 * Start queues one load command, which the system can act on once Update runs it.
 */
#include "frame/EcsStartup_AppInit.h"

#include "frame/BootBehaviours.h"
#include "frame/GameSaves.h"
#include "frame/ServicesInit.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/scene/GameObject.h"
#include "kestrum/Service.h"
#include "levels/LevelComponents.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelGroupLoadSystem.h"

namespace Client {

void EcsStartup_AppInit::Start() {
  _world = std::make_unique<engine::ecs::World>();
  _systems = std::make_unique<engine::ecs::Systems>(*_world);
  _systems->Add<Systems::LevelGroupLoadSystem>();
  _systems->Inject(const_cast<LevelGroupConfig*>(levelGroupConfig));
  // The saves are looked up just once, here; if they are not registered by now, the system runs
  // without a level state.
  if (GameSaves* saves = Kestrum::Service<GameSaves>::Get(false)) _systems->Inject(saves->levelState.get());
  _systems->Init();
  // Created after Init, so the command is already waiting when the first Run comes.
  _world->Get<LevelLoadCurrentCmd>(_world->NewEntity());
}

void EcsStartup_AppInit::Update() {
  if (_systems) _systems->Run();
}

void EcsStartup_AppInit::OnDestroy() {
  // Either pointer is null if Start never ran. The systems go before the world they refer to.
  if (_systems) {
    _systems->Destroy();
    _systems.reset();
  }
  if (_world) {
    _world->Destroy();
    _world.reset();
  }
}

void AddBootBehaviours(engine::GameObject* boot, const BootAssets& assets) {
  auto* services = boot->AddComponent<ServicesInit>();
  services->hatConfig = assets.hatConfig;
  services->adConfig = assets.adConfig;
  // The SDK stand-ins' templates live, inactive, under the boot object.
  engine::GameObject* analytics = engine::GameObject::Create("Analytics", boot->transform());
  analytics->AddComponent<engine::AnalyticsSdk>();
  analytics->SetActive(false);
  engine::GameObject* attribution = engine::GameObject::Create("Attribution", boot->transform());
  attribution->AddComponent<engine::AttributionSdk>();
  attribution->SetActive(false);
  // ServicesInit receives these templates after they are complete and inactive.
  services->analyticsObject = analytics;
  services->attributionObject = attribution;

  auto* app = boot->AddComponent<EcsStartup_AppInit>();
  app->config = assets.config;
  app->levelGroupConfig = assets.levelGroupConfig;
}

}  // namespace Client
