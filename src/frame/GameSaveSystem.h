#pragma once
#include <string>

#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"

namespace Client {
class GameSaves;
}

namespace Client::Systems {

// Keeps the save file equal to the record in memory. It writes when a GameSaveCmd asks
// (logging "Saves| execute" and removing the commands) and also, without being asked, when
// a stored value changed during the frame (coins, hats, the worn hat, the vibration switch,
// the level): all changes and requests of one run make one write. It runs after every
// system that changes stored values, so a change is on disk before the frame that shows it
// is drawn. In a run whose saves need not outlive it (Kestrum::SaveBin::Durable off: a
// scratch data folder) the unasked writes wait for the next request or for the end of the
// level world, so a reward's coins landing one by one do not each make a file. A save that
// fails keeps the commands for the next run and is tried again every run; the failure
// becomes an error line, logged once until a save succeeds again. While an unread save file
// is kept in place (GameSaves::CanSave), nothing is written and the commands are dropped.
class GameSaveSystem : public engine::ecs::System, public engine::ecs::IRunSystem, public engine::ecs::IDestroySystem {
 public:
  void Inject(const engine::ecs::Injector& in) override;
  void Run() override;
  void Destroy() override;

 private:
  void ReportFailure(const std::string& reason);
  void RemoveCommands();
  bool Write();

  GameSaves* _gameSaves = nullptr;
  engine::ecs::Filter* _filter = nullptr;
  std::string _lastFailure;  // reason of the failure already reported; empty after a success
};

}  // namespace Client::Systems
