#pragma once
#include <string>

namespace engine {

// The per-application data directory, always ending in '/'.
// SDL's per-user preference path for the given organisation and application, unless an
// override was set (the --data-dir option, tests). Empty when neither exists (no HOME).
class DataDirectory {
 public:
  static void SetOverride(const std::string& dir);
  static std::string Path();
  // The game's folder `name` in the user's cache ($XDG_CACHE_HOME, else ~/.cache), ending
  // in '/'; empty when neither is set to an absolute path.
  static std::string UserCacheFolder(const std::string& name);
};

}  // namespace engine
