#pragma once
#include <string>
#include <vector>

namespace Client {

// The level scenes in groups; the level sequence is all groups' lists in order, repeating.
struct LevelGroupConfig {
  struct Group {
    std::string name;                 // editor label
    std::string sprite;               // the group's icon (a sprite name the UI can draw)
    std::vector<std::string> levels;  // level scene names, in play order
  };
  std::vector<Group> groups;

  // The group of level position `level` and its index inside it, wrapping around the sequence.
  int GetGroupId(int level, int& groupLevelId) const;
  const Group& GetGroupWithLevel(int level, int& groupLevelId) const;
  // groups[groupId mod groups count] (for non-negative ids).
  const Group& GetGroupRound(int groupId) const;
  int TotalLevels() const;
};

}  // namespace Client
