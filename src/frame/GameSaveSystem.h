#pragma once
#include <string>

#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"

namespace Client {
class GameSaves;
}

namespace Client::Systems {

// Writes the save record for every GameSaveCmd, one save per command, logging
// "Saves| execute" and removing the command after each. A save that fails keeps its
// command (and the ones after it) for the next run, so the write is tried again; the
// failure becomes an error line, logged once until a save succeeds again.
class GameSaveSystem : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;

 private:
  void ReportFailure(const std::string& reason);

  GameSaves* _gameSaves = nullptr;
  engine::ecs::Filter* _filter = nullptr;
  std::string _lastFailure;  // reason of the failure already reported; empty after a success
};

}  // namespace Client::Systems
