#include "match/LeaderboardSystem.h"

#include <algorithm>

#include "match/LeaderboardService.h"
#include "match/MatchComponents.h"
#include "match/MatchScore.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void LeaderboardSystem::Inject(const engine::ecs::Injector& in) {
  _leaderboardService = in.Get<LeaderboardService>();
  _characters = &world->Filter<Character>().End();
  _wins = &world->Filter<GameWinCmd>().End();
  _fails = &world->Filter<GameFailCmd>().End();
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
  // Equal scores keep the runners' filter order: the outcome check keeps the first of equals.
  std::stable_sort(board.list.begin(), board.list.end(),
                   [](const LeaderboardService::Place& a, const LeaderboardService::Place& b) { return a.height > b.height; });

  board.playerPlaceId = FindPlace(player);
  KeepToTheOutcome(board);
  board.needUpdate = false;
  board.isActualData = true;
}

int LeaderboardSystem::FindPlace(const engine::ecs::PackedEntity& player) const {
  if (player.id < 0) return 0;
  const auto& list = _leaderboardService->list;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (list[i].entity == player) return i;
  }
  return 0;
}

// The outcome is decided a frame or two before the ranking is asked for, and the opponents
// still run in between: one that picks up a block then could turn a tie. The decided outcome
// stands, so the place never contradicts it: a win puts the player first, a loss moves it
// below the best opponent.
void LeaderboardSystem::KeepToTheOutcome(LeaderboardService& board) const {
  const bool lost = !_fails->Empty();
  const bool won = !_wins->Empty() && !lost;  // a loss in the same frame as a win overrides it
  auto& list = board.list;
  const int place = board.playerPlaceId;
  if (place >= static_cast<int>(list.size())) return;
  if (won && place > 0) {
    std::rotate(list.begin(), list.begin() + place, list.begin() + place + 1);
    board.playerPlaceId = 0;
  } else if (lost && place == 0 && list.size() > 1) {
    std::swap(list[0], list[1]);
    board.playerPlaceId = 1;
  }
}

}  // namespace Client::Systems
