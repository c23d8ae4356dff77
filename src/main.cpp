/*
 * Parses the command line, sets the navmesh and level-check cache folders, then hands over to the
 * chosen command, whose return value becomes the exit code. Help and version print to stdout and
 * return 0, while arguments that do not parse put the error and the usage on stderr and return 2.
 * A mode without its own case starts the game.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cli/BalanceCommand.h"
#include "cli/CommandLine.h"
#include "cli/LevelsCheckCommand.h"
#include "cli/RunGame.h"
#include "cli/SaveShowCommand.h"
#include "cli/StatsCommand.h"
#include "content/LevelCheckCache.h"
#include "engine/core/DataDirectory.h"
#include "engine/nav/NavMeshCache.h"

namespace Client {
const char* GameVersion();
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto cl = Client::ParseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "floodtower: %s\n%s", error.c_str(), Client::UsageText());
    return 2;
  }
  // A level's navmesh is baked once per machine and kept in the user's cache folder.
  engine::NavMeshCache::SetFolder(engine::NavMeshCache::DefaultFolder());
  // So is a level's check: a level file that passed is not checked again by the same program.
  Client::LevelCheckCache::SetFolder(Client::LevelCheckCache::DefaultFolder());
  using Mode = Client::CommandLine::Mode;
  switch (cl->mode) {
    case Mode::Help:
      std::fputs(Client::UsageText(), stdout);
      return 0;
    case Mode::Version:
      std::printf("floodtower %s\n", Client::GameVersion());
      return 0;
    case Mode::SaveShow:
      if (!cl->dataDir.empty()) engine::DataDirectory::SetOverride(cl->dataDir);
      return Client::RunSaveShow(cl->rest);
    case Mode::Stats:
      if (!cl->dataDir.empty()) engine::DataDirectory::SetOverride(cl->dataDir);
      return Client::RunStats(cl->rest);
    case Mode::LevelsCheck:
      return Client::RunLevelsCheck(cl->rest);
    case Mode::Balance: {
      std::vector<std::string> rest = cl->rest;
      // The folder is handed on as an argument here, not set as an override: with dataDir `d`, a
      // rest of `x` becomes `--data-dir d x`. The copy is needed because `cl` is const.
      if (!cl->dataDir.empty()) rest.insert(rest.begin(), {"--data-dir", cl->dataDir});
      return Client::RunBalance(rest);
    }
    default:
      return Client::RunGame(*cl);
  }
}
