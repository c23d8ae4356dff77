#include "frame/EcsStartup.h"

#include "ads/AdService.h"
#include "ads/AddAdSystems.h"
#include "ads/TestAdSystem.h"
#include "analytics/AnalyticsSystem.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/ui/EcsUiEmitter.h"
#include "engine/ui/EcsUiEvents.h"
#include "engine/scene/GameObject.h"
#include "frame/CanvasView.h"
#include "frame/Config.h"
#include "frame/LevelStartup.h"
#include "frame/SceneData.h"
#include "hats/PlayerSetHatSystem.h"
#include "hats/UI_SkinButtonSystem.h"
#include "hats/UI_ButtonCoinSystem.h"
#include "hats/UI_HatScreenSystem.h"
#include "kestrum/Service.h"
#include "frame/GameSaveSystem.h"
#include "frame/GameSaves.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelGroupLoadSystem.h"
#include "levels/UI_LevelGroupPopupSystem.h"
#include "match/GameCheckWinSystem.h"
#include "match/GameFirstClickSystem.h"
#include "match/GameSession.h"
#include "match/GameStateSystem.h"
#include "match/GameWaitPlayersSystem.h"
#include "match/LeaderboardService.h"
#include "match/LeaderboardSystem.h"
#include "match/UI_FinalStatsScreenSystem.h"
#include "opponents/CharacterEyeSystem.h"
#include "opponents/EnemyAiSystem.h"
#include "opponents/EnemyAllActivateAiSystem.h"
#include "opponents/EnemyClearAiSystem.h"
#include "opponents/EnemyInitSystem.h"
#include "opponents/Enemy_AiBridge_System.h"
#include "runners/BlockFallSystem.h"
#include "runners/BlockRespawnSystem.h"
#include "runners/CharacterAddBoxSystem.h"
#include "runners/CharacterCollisionSystem.h"
#include "runners/CharacterDelBoxSystem.h"
#include "runners/CharacterWaterSystem.h"
#include "runners/Character_GroundCheck_System.h"
#include "runners/Character_NavAgentSync_System.h"
#include "runners/Character_OnBlockBridge_System.h"
#include "runners/CharactersDestroySystem.h"
#include "runners/NicknameSystem.h"
#include "runners/PlayerClearControlSystem.h"
#include "runners/PlayerControlSystem.h"
#include "runners/PlayerNewStageSystem.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge_Trigger_System.h"
#include "runners/StagesInitSystem.h"
#include "runners/StagesService.h"
#include "runners/WaterRiseSystem.h"
#include "match/MatchEvents.h"
#include "screens/Tutorial2System.h"
#include "screens/UI_SettingsPopupSystem.h"
#include "screens/UI_DragToMoveSystem.h"
#include "screens/UI_EventRouterSystem.h"
#include "screens/UI_PlayerCounterSystem.h"
#include "wallet/CoinCollectSystem.h"
#include "wallet/CoinMoveInitSystem.h"
#include "wallet/CoinMoveSystem.h"
#include "wallet/WalletComponents.h"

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
  _levelServices = std::make_shared<LevelServices>();

  AddUpdateSystems(*_systems);
  InjectUpdateSystems(*_systems);

  _fixedUpdateSystems->Add<Systems::Character_NavAgentSync_System>();
  _fixedUpdateSystems->Inject(sceneData);

  _systems->ResolveInjections();
  _fixedUpdateSystems->ResolveInjections();
  _systems->Init();
  _fixedUpdateSystems->Init();
}

// The update pipeline, one row per entry, in the order every system relies on: the ground
// check, collisions and bridges request stack changes before the block systems apply them,
// and each one-frame type is stripped where its row stands. Rows in comments are systems
// that are not part of the game yet; they keep their place in the table.
void EcsStartup::AddUpdateSystems(engine::ecs::Systems& s) {
  using EcsSystemsExtension::AddAdSystems;
  s.Add<Systems::StagesInitSystem>();  //  1
  s.Add<Systems::Tutorial2System>();  //  2
  s.OneFrame<GameStartEvent>().OneFrame<GameFinishEvent>();  //  - strip GameStartEvent, GameFinishEvent
  s.Add<Systems::GameFirstClickSystem>();   //  3
  s.Add<Systems::GameWaitPlayersSystem>();  //  4
  s.Add<Systems::GameStateSystem>();        //  5
  s.Add<Systems::GameCheckWinSystem>();     //  6
  s.Add<Systems::LeaderboardSystem>();      //  7
  s.Add<Systems::PlayerClearControlSystem>();  //  8
  s.Add<Systems::PlayerControlSystem>();  //  9
  s.Add<Systems::PlayerSetHatSystem>();  // 10
  s.Add<Systems::PlayerNewStageSystem>();  // 11
  s.Add<Systems::EnemyInitSystem>();  // 12
  s.Add<Systems::EnemyClearAiSystem>();  // 13
  s.Add<Systems::EnemyAiSystem>();  // 14
  s.Add<Systems::Enemy_AiBridge_System>();  // 15
  s.Add<Systems::EnemyAllActivateAiSystem>();  // 16
  s.OneFrame<CharacterNewStageEvent>();
  s.Add<Systems::Character_GroundCheck_System>();  // 17
  s.Add<Systems::CharacterCollisionSystem>();  // 18
  s.Add<Systems::CharacterEyeSystem>();  // 19
  s.Add<Systems::WaterRiseSystem>();  // moves the water before the water check reads it
  s.Add<Systems::CharacterWaterSystem>();  // 20
  s.Add<Systems::Character_OnBlockBridge_System>();  // 21
  s.OneFrame<CharacterDelBlocksResult>();
  s.Add<Systems::CharacterDelBoxSystem>();  // 22
  s.Add<Systems::CharacterAddBoxSystem>();  // 23
  s.Add<Systems::CharactersDestroySystem>();  // 24
  s.Add<Systems::NicknameSystem>();  // 25
  s.Add<Systems::StageBlockBridge_Trigger_System>();  // 26
  s.Add<Systems::BlockFallSystem>();  // 27
  s.Add<Systems::BlockRespawnSystem>();  // 28
  s.Add<Systems::UI_DragToMoveSystem>();  // 29
  s.Add<Systems::UI_FinalStatsScreenSystem>();  // 30
  s.Add<Systems::UI_EventRouterSystem>();      // 31
  s.Add<Systems::UI_PlayerCounterSystem>();    // 32
  s.Add<Systems::UI_HatScreenSystem>();         // 33
  s.Add<Systems::UI_SettingsPopupSystem>();     // 34
  s.Add<Systems::UI_LevelGroupPopupSystem>();  // 35
  s.Add<Systems::UI_SkinButtonSystem>();        // 36
  s.Add<Systems::UI_ButtonCoinSystem>();       // 37
  s.Add<Systems::CoinMoveInitSystem>();        // 38
  s.Add<Systems::CoinMoveSystem>();            // 39
  s.OneFrame<CoinChangeEvent>();               //  - strip CoinChangeEvent
  s.Add<Systems::CoinCollectSystem>();         // 40
  s.Add<Systems::LevelGroupLoadSystem>();  // 41
  s.Add<Systems::GameSaveSystem>();        // 42
  s.Add<Systems::AnalyticsSystem>();       // 43
  AddAdSystems(s);  //  - strip AdInterstitialResult, AdRewardedResult; 44 AdShowSystem; 45 AdDebugSystem
  s.Add<Systems::TestAdSystem>();          // 46
  s.OneFrame<TriggerEvent>();
  s.OneFrame<engine::EcsUiCellClick>();
  //  - the UI emitter's own event types (registered when it is injected)
}

void EcsStartup::InjectUpdateSystems(engine::ecs::Systems& s) {
  s.Inject(&_levelServices->leaderboardService);
  if (sceneData) s.Inject(const_cast<LevelGroupConfig*>(sceneData->levelGroupConfig));
  s.Inject(Kestrum::Service<AdService>::Get(false));
  s.Inject(static_cast<engine::IAnalyticsReporter*>(engine::AnalyticsSdk::Instance()));
  s.Inject(Kestrum::Service<GameSession>::Get(false));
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
  if (_systems) _systems->Run();
}

void EcsStartup::FixedUpdate() {
  if (_fixedUpdateSystems) _fixedUpdateSystems->Run();
}

void EcsStartup::OnDestroy() {
  if (!_systems) return;  // the scene never started: nothing was built
  if (ecsUiEmitter) ecsUiEmitter->SetWorld(nullptr);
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
