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
};

}  // namespace engine
