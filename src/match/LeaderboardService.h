#pragma once
#include <cstdint>
#include <vector>

#include "engine/ecs/Entity.h"

namespace Client {

// The ranking of the level's runners at the end of a match, best first. One per level world;
// the match asks for it once (SetNeedUpdate) and LeaderboardSystem fills it in the same frame.
class LeaderboardService {
 public:
  // One runner's entry.
  struct Place {
    engine::ecs::PackedEntity entity;  // the runner
    std::int32_t height = 0;           // ranking score: higher is better
  };

  LeaderboardService() { list.reserve(16); }

  bool needUpdate = false;    // a new ranking is requested
  bool isActualData = false;  // `list` and `playerPlaceId` hold the ranking of the last request
  std::vector<Place> list;    // every runner, best first
  std::int32_t playerPlaceId = 0;  // index of the player's runner in `list` (0: first place)

  // Asks for a fresh ranking; the old one no longer counts.
  void SetNeedUpdate() {
    needUpdate = true;
    isActualData = false;
  }
};

}  // namespace Client
