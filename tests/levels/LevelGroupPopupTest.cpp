/*
 * Tests the popup that shows the current level group, the next one and the progress between them.
 * Each test builds a level with a group configuration, sets the current level and adds a request
 * entity, which one frame consumes while filling the popup. The results are then read from the
 * scene objects: cells as a short string, labels as text, icons as sprite ids. Numbers and cells
 * count in nines, whereas the icons follow the configured group sizes, and the tests keep those
 * two apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "levels/LevelGroupPopup.h"
#include "support/InterfaceTestSupport.h"

namespace {

// A registered sprite for a group's icon (the registry is process-wide; one per name).
int IconSprite(const std::string& name) {
  // Find gives a negative number for an unknown name. Looking first keeps one id per name, so a
  // later call with the same name returns the id that the popup should show.
  const int found = engine::SpriteRegistry::Find(name);
  return found >= 0 ? found : engine::SpriteRegistry::Register(name, 1, 1, {255, 255, 255, 255});
}

// Makes one group per entry of sizes, with that many levels. The icon names carry the group's
// position, which is how Icon finds the expected sprite again.
Client::LevelGroupConfig Groups(const std::vector<int>& sizes) {
  Client::LevelGroupConfig config;
  for (size_t g = 0; g < sizes.size(); ++g) {
    Client::LevelGroupConfig::Group group;
    group.name = "group" + std::to_string(g);
    group.sprite = "test_group_icon_" + std::to_string(g);
    IconSprite(group.sprite);
    for (int i = 0; i < sizes[g]; ++i) group.levels.push_back(group.name + "_level" + std::to_string(i));
    config.groups.push_back(group);
  }
  return config;
}

class LevelsGroupPopupTest : public uitest::InterfaceLevel {
 protected:
  // The level is set before the request is added, because the popup is filled in the single frame
  // that follows. Each call uses a new entity, so it can be repeated within one test.
  void Show(int currentLevel) {
    levelState.currentLevel = currentLevel;
    world.Add<Client::UILevelGroupPopup>(world.NewEntity());
    Frames(1);
  }
  Client::LevelGroupPopup& Popup() const { return *view().levelGroupPopup; }
  // The cells as "R" (reached) and "." (ahead); "?" for a cell showing both looks or neither.
  std::string Cells() const {
    std::string out;
    for (int i = 0; i < Popup().GetCellsCount(); ++i) {
      const engine::Transform* cell = Popup().cellsParent->GetChild(i);
      const bool reached = cell->GetChild(0)->gameObject()->activeSelf();
      const bool ahead = cell->GetChild(1)->gameObject()->activeSelf();
      // Exactly one of the two looks should be active. Equal states give "?", which matches no
      // expected string and so fails the comparison.
      out += reached != ahead ? (reached ? "R" : ".") : "?";
    }
    return out;
  }
  int GroupIcon() const { return Popup().groupIconImage->spriteId; }
  int NextGroupIcon() const { return Popup().nextGroupIconImage->spriteId; }
  static int Icon(int group) { return IconSprite("test_group_icon_" + std::to_string(group)); }
};

TEST_F(LevelsGroupPopupTest, ThePopupShowsTheGroupsAndTheReachedCellsOfTheCurrentLevel) {
  // The expected values follow from the level: level % 9 + 1 cells are reached, the current number
  // is level / 9 + 1, and the icon comes from the position level % 27. For level 26 that gives 9
  // cells, number 3 and group 2; for level 27 it gives 1 cell, number 4 and group 0 again.
  struct Case {
    int level;
    const char* cells;
    const char* current;
    const char* next;
    int group;
    int nextGroup;
  };
  // Three groups of nine levels, nine cells.
  const Case cases[] = {
      {0, "R........", "1", "2", 0, 1},    // a new player
      {1, "RR.......", "1", "2", 0, 1},
      {8, "RRRRRRRRR", "1", "2", 0, 1},
      {10, "RR.......", "2", "3", 1, 2},
      {26, "RRRRRRRRR", "3", "4", 2, 0},   // the last group: the next icon is the first group's
      {27, "R........", "4", "5", 0, 1},   // the sequence repeats; the numbers go on
  };
  groups = Groups({9, 9, 9});
  Build();
  // All cases use one popup in turn. Going from level 8 to 10 drops from nine reached cells to
  // two, so filling it must also switch cells back.
  for (const Case& c : cases) {
    Show(c.level);
    EXPECT_EQ(Cells(), c.cells) << "level " << c.level;
    EXPECT_EQ(Popup().currentGroupLabel->text, c.current) << "level " << c.level << ": current group number";
    EXPECT_EQ(Popup().nextGroupLabel->text, c.next) << "level " << c.level << ": next group number";
    EXPECT_EQ(GroupIcon(), Icon(c.group)) << "level " << c.level << ": current group icon";
    EXPECT_EQ(NextGroupIcon(), Icon(c.nextGroup)) << "level " << c.level << ": next group icon";
    EXPECT_EQ(Count<Client::UILevelGroupPopup>(), 0) << "the request is consumed";
  }
}

TEST_F(LevelsGroupPopupTest, GroupNumbersCountNinesWhateverTheGroupSizes) {
  // Positions 0 to 2 are group 0, and the five positions together are fewer than the nine cells.
  // Level 4 thus has the icon of the second group but still the number 1.
  groups = Groups({3, 2});  // positions 3 and 4 are group 1
  Build();
  Show(4);
  EXPECT_EQ(GroupIcon(), Icon(1)) << "position 4 lies in the second group";
  EXPECT_EQ(NextGroupIcon(), Icon(0)) << "after the last group comes the first";
  EXPECT_EQ(Popup().currentGroupLabel->text, "1") << "4 / 9 + 1";
  EXPECT_EQ(Popup().nextGroupLabel->text, "2");
  EXPECT_EQ(Cells(), "RRRRR....") << "cells count the level modulo the nine cells";
}

TEST_F(LevelsGroupPopupTest, ThePopupIsFilledOnlyWhenAsked) {
  groups = Groups({9, 9, 9});
  Build();
  Show(10);
  // Level 0 would show a single reached cell and the number 1, so a refill without a request could
  // not go unnoticed.
  levelState.currentLevel = 0;
  Frames(3);
  EXPECT_EQ(Cells(), "RR.......") << "without a new request the popup keeps what it showed";
  EXPECT_EQ(Popup().currentGroupLabel->text, "2");
}

TEST_F(LevelsGroupPopupTest, AnEmptyConfigurationIsReportedAndLeavesThePopupAsItIs) {
  Build();  // no groups at all
  engine::LogCapture log;
  // Compared with itself later, so the test does not depend on how the cells look before the first
  // request.
  const std::string before = Cells();
  Show(3);
  EXPECT_EQ(Cells(), before) << "nothing to show";
  EXPECT_TRUE(log.Contains("Levels| the level group configuration holds no group")) << "the reason is logged";
  EXPECT_EQ(Count<Client::UILevelGroupPopup>(), 0) << "the request is consumed all the same";
}

}  // namespace
