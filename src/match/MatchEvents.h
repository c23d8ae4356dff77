#pragma once
#include "engine/ecs/World.h"

namespace Client {

// One frame: a match has started (the start tap).
struct GameStartEvent {};

// One frame: the match has been decided with this outcome.
struct GameFinishEvent {
  bool isWin = false;
};

namespace EcsWorldExtension {

// Raises the finish event of the match: a new entity with a GameFinishEvent {isWin}.
inline void LogLevelFinishEvent(engine::ecs::World& world, bool isWin) {
  world.Add<GameFinishEvent>(world.NewEntity()).isWin = isWin;
}

}  // namespace EcsWorldExtension
}  // namespace Client
