#pragma once
#include <string>
#include <vector>

#include "content/ContentIssue.h"

namespace Client {

// The problems of one content file.
struct FileIssues {
  std::string file;
  ContentIssues issues;
};

// Checks content files as a set. Files named Config.json, LevelGroupConfig.json,
// HatConfig.json and AdConfig.json are the configuration assets, every other file a level.
// Rules that span files use the given assets, or the shipped ones where none was given:
// a level's opponents need nicknames from the Config, and the level groups may name the
// shipped levels and the levels given. Returns one entry per file, in the order given.
std::vector<FileIssues> CheckContentFiles(const std::vector<std::string>& files);

}  // namespace Client
