#include "engine/core/DataDirectory.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {
std::string overrideDir;
// The names SDL's preference path is asked for.
constexpr const char* kOrgName = "Kestrum";
constexpr const char* kAppName = "Floodtower";
}  // namespace

void DataDirectory::SetOverride(const std::string& dir) {
  overrideDir = dir;
  if (!overrideDir.empty() && overrideDir.back() != '/') overrideDir += '/';
}

std::string DataDirectory::Path() {
  if (!overrideDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(overrideDir, ec);
    return overrideDir;
  }
  // SDL_GetPrefPath creates the folder and returns NULL without HOME or XDG_DATA_HOME.
  char* p = SDL_GetPrefPath(kOrgName, kAppName);
  if (!p) return {};
  std::string path = p;
  SDL_free(p);
  return path;
}

std::string DataDirectory::UserCacheFolder(const std::string& name) {
  // Relative paths in the XDG variables are to be ignored.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/floodtower/" + name + "/";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/floodtower/" + name + "/";
  return {};
}

}  // namespace engine
