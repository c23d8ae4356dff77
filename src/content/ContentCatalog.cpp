#include "content/ContentCatalog.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "content/AssetFiles.h"
#include "content/LevelFile.h"

namespace Client::ContentCatalog {
namespace {

namespace fs = std::filesystem;
constexpr int kSearchDepth = 6;  // folders above the program looked at for the source tree's assets

std::string& AssetsOverride() {
  static std::string dir;
  return dir;
}
std::string& LevelsOverride() {
  static std::string dir;
  return dir;
}

bool IsAssetsFolder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "levels", ec) && fs::is_directory(dir / "config", ec);
}

// The folder of the running program ("" when the system does not say).
fs::path ProgramDir() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return fs::path(std::string(buffer.data(), static_cast<size_t>(n))).parent_path();
}

#ifndef FLOODTOWER_ASSETS_FROM_BIN
#define FLOODTOWER_ASSETS_FROM_BIN "../share/floodtower/assets"
#endif

// Next to the program (an unpacked game: assets/ beside the binary; an installed one: the
// install's assets folder, by default ../share/floodtower/assets), else in a folder above it
// (a build inside the source tree).
std::string FindAssetsDir() {
  const fs::path program = ProgramDir();
  if (program.empty()) return "assets";
  for (const fs::path& candidate : {program / "assets", program / FLOODTOWER_ASSETS_FROM_BIN})
    if (IsAssetsFolder(candidate)) return fs::weakly_canonical(candidate).string();
  fs::path dir = program;
  for (int up = 0; up < kSearchDepth && !dir.empty(); ++up, dir = dir.parent_path()) {
    if (IsAssetsFolder(dir / "assets")) return (dir / "assets").string();
    if (dir == dir.parent_path()) break;
  }
  return "assets";  // as a last resort the working folder's
}

}  // namespace

void SetAssetsDir(const std::string& dir) { AssetsOverride() = dir; }
void SetLevelsDir(const std::string& dir) { LevelsOverride() = dir; }

std::string AssetsDir() {
  if (!AssetsOverride().empty()) return AssetsOverride();
  static const std::string found = FindAssetsDir();
  return found;
}
std::string LevelsDir() { return LevelsOverride().empty() ? AssetsDir() + "/levels" : LevelsOverride(); }
std::string ConfigDir() { return AssetsDir() + "/config"; }
std::string ConfigFile(const char* name) { return ConfigDir() + "/" + name; }

std::string LevelGroupConfigFile() {
  if (!LevelsOverride().empty()) return LevelsOverride() + "/" + AssetFiles::kLevelGroupConfigFile;
  return ConfigFile(AssetFiles::kLevelGroupConfigFile);
}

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

std::vector<std::string> ShippedLevelFiles() {
  std::vector<std::string> files = JsonFilesIn(LevelsDir());
  // A levels folder of its own may hold its level group configuration beside the levels.
  const std::string groups = AssetFiles::kLevelGroupConfigFile;
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const std::string& f) { return fs::path(f).filename() == groups; }),
              files.end());
  return files;
}

std::set<std::string> ShippedLevelNames() {
  std::set<std::string> names;
  for (const std::string& f : ShippedLevelFiles()) names.insert(LevelFile::LevelNameOf(f));
  return names;
}

}  // namespace Client::ContentCatalog
