#include "match/LeaderboardSystem.h"

#include <algorithm>

#include "match/LeaderboardService.h"
#include "match/MatchScore.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void LeaderboardSystem::Inject(const engine::ecs::Injector& in) {
  _leaderboardService = in.Get<LeaderboardService>();
  _characters = &world->Filter<Character>().End();
}

void LeaderboardSystem::Run() {
  if (!_leaderboardService || !_leaderboardService->needUpdate) return;
  LeaderboardService& board = *_leaderboardService;

  board.list.clear();
  engine::ecs::PackedEntity player;
  for (const engine::ecs::Entity e : *_characters) {
    const Character& character = world->Get<Character>(e);
    if (world->Has<Player>(e)) player = world->Pack(e);
    board.list.push_back({world->Pack(e), MatchScore::RankingScore(character)});
  }
  // Equal heights keep the runners' filter order (any order would do; this one is repeatable).
  std::stable_sort(board.list.begin(), board.list.end(),
                   [](const LeaderboardService::Place& a, const LeaderboardService::Place& b) { return a.height > b.height; });

  board.playerPlaceId = 0;
  for (int i = 0; i < static_cast<int>(board.list.size()); ++i) {
    if (board.list[i].entity == player && player.id >= 0) {
      board.playerPlaceId = i;
      break;
    }
  }
  board.needUpdate = false;
  board.isActualData = true;
}

}  // namespace Client::Systems
