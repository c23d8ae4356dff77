#include "levels/LevelGroupConfig.h"

namespace Client {

int LevelGroupConfig::TotalLevels() const {
  int total = 0;
  for (const auto& g : groups) total += static_cast<int>(g.levels.size());
  return total;
}

int LevelGroupConfig::GetGroupId(int level, int& groupLevelId) const {
  groupLevelId = 0;
  if (level < 1) return 0;
  // Without any level the walk below would never end; the content check refuses such a
  // configuration, and here it maps everything to the first group.
  const int total = TotalLevels();
  if (total == 0) return 0;
  // Taking the remainder first gives the same answer as walking round after round.
  int r = level % total;
  for (size_t g = 0; g < groups.size(); ++g) {
    const int n = static_cast<int>(groups[g].levels.size());
    if (r < n) {
      groupLevelId = r;
      return static_cast<int>(g);
    }
    r -= n;
  }
  return 0;
}

const LevelGroupConfig::Group& LevelGroupConfig::GetGroupWithLevel(int level, int& groupLevelId) const {
  return groups[static_cast<size_t>(GetGroupId(level, groupLevelId))];
}

const LevelGroupConfig::Group& LevelGroupConfig::GetGroupRound(int groupId) const {
  return groups[static_cast<size_t>(groupId % static_cast<int>(groups.size()))];
}

}  // namespace Client
