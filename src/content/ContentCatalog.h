#pragma once
#include <set>
#include <string>
#include <vector>

namespace Client {

// Where the shipped content lives and what it holds.
namespace ContentCatalog {

// The game's assets folder (levels/ and config/ under it): found next to the program
// (assets/, or ../share/floodtower/assets) or in a folder above it (a build in the source
// tree); SetAssetsDir overrides it.
void SetAssetsDir(const std::string& dir);
// Levels (and their LevelGroupConfig.json) from another folder (--levels DIR).
void SetLevelsDir(const std::string& dir);
std::string AssetsDir();
std::string LevelsDir();
std::string ConfigDir();
// assets/config/NAME.
std::string ConfigFile(const char* name);
// The level group configuration: the levels folder's own when one is set, else assets/config's.
std::string LevelGroupConfigFile();
// Every level file (levels/*.json), sorted by name.
std::vector<std::string> ShippedLevelFiles();
// The scene names of the shipped levels (file names without ".json").
std::set<std::string> ShippedLevelNames();
// The .json files directly inside `dir`, sorted by name.
std::vector<std::string> JsonFilesIn(const std::string& dir);

}  // namespace ContentCatalog
}  // namespace Client
