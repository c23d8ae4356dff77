#pragma once
#include "engine/ecs/Systems.h"

namespace Client {
class CanvasView;
class SceneData;
struct Config;
struct GameWaitPlayers;
}  // namespace Client

namespace Client::Systems {

// The simulated lobby between the start tap and the race: shows the waiting screen, brings
// the opponents in (all at once, or one by one over the configured duration as if players
// were connecting), then shows "go" and hands over to the race.
class GameWaitPlayersSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // Sub-states of ConnectedOtherPlayers that bring the opponents in.
  static constexpr int subId_InstantaneousEnemiesSpawn = 100;
  static constexpr int subId_LongLastingEnemiesSpawn = 200;

  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void ShowLobby(GameWaitPlayers& lobby);
  void ConnectOtherPlayers(GameWaitPlayers& lobby);
  void StartRace(engine::ecs::Entity lobbyEntity);
  // Issues spawn requests for opponents [from, to).
  void SpawnEnemies(int from, int to);
  int EnemyCount() const;

  CanvasView* _canvasView = nullptr;
  SceneData* _sceneData = nullptr;
  const Config* _config = nullptr;
  engine::ecs::Filter* _lobbies = nullptr;  // GameWaitPlayers
};

}  // namespace Client::Systems
