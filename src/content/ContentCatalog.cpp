#include "content/ContentCatalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "content/LevelFile.h"

namespace Client::ContentCatalog {

namespace fs = std::filesystem;

std::string AssetsDir() { return FLOODTOWER_ASSETS_DIR; }
std::string LevelsDir() { return AssetsDir() + "/levels"; }
std::string ConfigDir() { return AssetsDir() + "/config"; }
std::string ConfigFile(const char* name) { return ConfigDir() + "/" + name; }

std::vector<std::string> JsonFilesIn(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->path().extension() == ".json" && it->is_regular_file(typeError)) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ShippedLevelFiles() { return JsonFilesIn(LevelsDir()); }

std::set<std::string> ShippedLevelNames() {
  std::set<std::string> names;
  for (const std::string& f : ShippedLevelFiles()) names.insert(LevelFile::LevelNameOf(f));
  return names;
}

}  // namespace Client::ContentCatalog
