#include "engine/core/DataDirectory.h"

#include <SDL.h>

#include <filesystem>

namespace engine {
namespace {
std::string overrideDir;
std::string orgName = "Kestrum";
std::string appName = "Floodtower";
}  // namespace

void DataDirectory::SetOverride(const std::string& dir) {
  overrideDir = dir;
  if (!overrideDir.empty() && overrideDir.back() != '/') overrideDir += '/';
}

void DataDirectory::SetNames(const std::string& org, const std::string& app) {
  orgName = org;
  appName = app;
}

std::string DataDirectory::Path() {
  if (!overrideDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(overrideDir, ec);
    return overrideDir;
  }
  // SDL_GetPrefPath creates the folder and returns NULL without HOME or XDG_DATA_HOME.
  char* p = SDL_GetPrefPath(orgName.c_str(), appName.c_str());
  if (!p) return {};
  std::string path = p;
  SDL_free(p);
  return path;
}

}  // namespace engine
