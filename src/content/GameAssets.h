#pragma once
#include <vector>

#include "ads/AdConfig.h"
#include "content/ContentCheck.h"
#include "frame/Config.h"
#include "hats/HatConfig.h"
#include "levels/LevelGroupConfig.h"

namespace Client {

// The configuration assets of the game, loaded once for the whole process.
struct GameAssets {
  Config config;
  LevelGroupConfig levelGroups;
  HatConfig hats;
  AdConfig ads;

  // Reads assets/config/*.json and checks them. A broken or missing file is logged
  // ("Content| FILE: json-path: what is wrong") and its values stay at their defaults, so
  // the game starts and says why instead of failing somewhere later.
  static GameAssets LoadShipped(std::vector<FileIssues>* problems = nullptr);
};

}  // namespace Client
