/*
 * Turns expired outcome checks into one win or fail command. Run ages the GameCheckWinCmd requests
 * each frame; once one expires and no Player without DieFlag remains, it ranks the Characters and
 * posts the command GameStateSystem waits for.
 */
#include "match/GameCheckWinSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "match/MatchComponents.h"
#include "match/MatchScore.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

void GameCheckWinSystem::Inject(const engine::ecs::Injector&) {
  _checks = &world->Filter<GameCheckWinCmd>().End();
  _characters = &world->Filter<Character>().End();
  _livePlayers = &world->Filter<Player>().Exc<DieFlag>().End();
}

void GameCheckWinSystem::Run() {
  // Timers run down even while the player races; a check falling due then is used up without an
  // outcome.
  if (!CountDownChecks()) return;
  if (!_livePlayers->Empty()) return;  // the player still races: no outcome yet

  const engine::ecs::Entity best = FindHighestRunner();
  // An eliminated player still counts here, since the ranking does not exclude DieFlag; without
  // runners the match is lost.
  if (best != engine::ecs::kNoEntity && world->Has<Player>(best)) {
    world->Get<GameWinCmd>(world->NewEntity());
  } else {
    world->Get<GameFailCmd>(world->NewEntity());
  }
}

bool GameCheckWinSystem::CountDownChecks() {
  bool due = false;
  for (const engine::ecs::Entity e : *_checks) {
    GameCheckWinCmd& check = world->Get<GameCheckWinCmd>(e);
    check.time -= engine::Time::deltaTime;
    if (check.time <= 0) {
      // The check reference must not be used past this deletion.
      world->DelEntity(e);
      due = true;
    }
  }
  return due;
}

engine::ecs::Entity GameCheckWinSystem::FindHighestRunner() {
  engine::ecs::Entity best = engine::ecs::kNoEntity;
  int bestScore = 0;
  for (const engine::ecs::Entity e : *_characters) {
    const Character& character = world->Get<Character>(e);
    if (!character.stage) {
      const CharacterView* view = character.view.get();
      engine::Log::Error("stage null {}", view ? view->gameObject()->name : std::string());
    }
    const int score = MatchScore::OutcomeScore(character);
    // The first runner seeds the best, whatever its score; scores 3, 5, 5 pick the second runner.
    if (best == engine::ecs::kNoEntity || score > bestScore) {
      best = e;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace Client::Systems
