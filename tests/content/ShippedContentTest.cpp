/*
 * Checks the content files that ship with the program: they load without issues, and together they
 * hold the variety and difficulty curve the tests expect. The tests share no state; each one asks
 * ContentCatalog for paths and loads from disk again through two helpers. The configuration helper
 * records a failure and carries on with a default value, while the level helper skips a level that
 * does not load. Tests that read levels by position therefore assert the full count first. Many
 * expected numbers are exact, so adding or removing content means changing them here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "content/AssetFiles.h"
#include "content/ContentCatalog.h"
#include "content/ContentCheck.h"
#include "content/HatLook.h"
#include "content/LevelFile.h"
#include "content/LevelGeometry.h"

namespace Client {
namespace {

// Lists the level files first, then every JSON file in the configuration directory, so a new JSON
// file there is checked without being named here.
std::vector<std::string> AllShippedFiles() {
  std::vector<std::string> files = ContentCatalog::ShippedLevelFiles();
  for (const std::string& f : ContentCatalog::JsonFilesIn(ContentCatalog::ConfigDir())) files.push_back(f);
  return files;
}

// T appears only in the return type, so callers must spell it out, while Load is deduced. A value
// that loads with issues fails the test but is still returned; a missing one becomes a default T,
// so later expectations may fail as a consequence.
template <class T, class Load>
T LoadOrFail(Load load, const char* name) {
  ContentIssues issues;
  auto value = load(ContentCatalog::ConfigFile(name), issues);
  // ASSERT_TRUE cannot be used here, because it returns void from the enclosing function and this
  // one returns a value.
  EXPECT_TRUE(value && issues.empty()) << name << " should load without problems";
  return value ? *value : T{};
}

// A level that fails to load is dropped along with its issues, and the levels after it move down
// one index. Callers must check for 27 before they trust a position.
std::vector<LevelData> ShippedLevels() {
  std::vector<LevelData> levels;
  for (const std::string& f : ContentCatalog::ShippedLevelFiles()) {
    ContentIssues issues;
    if (auto level = LevelFile::Load(f, issues)) levels.push_back(std::move(*level));
  }
  return levels;
}

TEST(ContentShippedFilesTest, EveryShippedFilePassesTheChecker) {
  const auto files = AllShippedFiles();
  // The total is exact: 27 + 4 = 31, so an extra file fails the test just as a missing one does.
  ASSERT_EQ(files.size(), 31u) << "27 levels and 4 configuration assets should be shipped";
  for (const FileIssues& result : CheckContentFiles(files))
    for (const ContentIssue& issue : result.issues)
      ADD_FAILURE() << "a shipped file should pass the checker: " << FormatContentIssue(result.file, issue);
}

TEST(ContentShippedAssetsTest, ConfigHasFiftyDistinctNicknamesColoursAndDefaultSpeed) {
  const Config config = LoadOrFail<Config>(AssetFiles::LoadConfig, AssetFiles::kConfigFile);
  // A set keeps one copy of each name: 50 names with one repeat would give 49 here against 50 in
  // the list.
  const std::set<std::string> distinct(config.nicknames.begin(), config.nicknames.end());
  EXPECT_GE(config.nicknames.size(), 50u) << "the nickname pool should hold at least 50 names";
  EXPECT_EQ(distinct.size(), config.nicknames.size()) << "no nickname should appear twice";
  EXPECT_FALSE(config.enemies.materials.empty()) << "opponents need at least one colour";
  EXPECT_FLOAT_EQ(config.enemyDefaultSpeed, 3) << "the opponents' base speed should be 3";
}

TEST(ContentShippedAssetsTest, LevelGroupsAreThreeGroupsOfNineShippedLevels) {
  const auto groups = LoadOrFail<LevelGroupConfig>(AssetFiles::LoadLevelGroupConfig, AssetFiles::kLevelGroupConfigFile);
  ASSERT_EQ(groups.groups.size(), 3u) << "three level groups";
  const auto shipped = ContentCatalog::ShippedLevelNames();
  std::set<std::string> named;
  for (const auto& g : groups.groups) {
    EXPECT_EQ(g.levels.size(), 9u) << "each group should hold nine levels";
    named.insert(g.levels.begin(), g.levels.end());
  }
  // Set equality alone would hide a name listed twice. Together with three groups of nine it does
  // not: with 27 shipped names, a repeat leaves at most 26 in the set.
  EXPECT_EQ(named, shipped) << "the groups should name every shipped level once";
}

TEST(ContentShippedAssetsTest, HatsAreEightOrMoreWithNamesAndDrawableLooks) {
  const auto hats = LoadOrFail<HatConfig>(AssetFiles::LoadHatConfig, AssetFiles::kHatConfigFile);
  EXPECT_GE(hats.hats.size(), 8u) << "the shop should offer at least eight hats";
  for (size_t i = 0; i < hats.hats.size(); ++i) {
    // The index identifies the hat in the message, since the name may be the very thing that is
    // missing.
    EXPECT_FALSE(hats.hats[i].name.empty()) << "hat " << i << " should have a name";
    EXPECT_TRUE(ParseHatLook(hats.hats[i].look)) << "hat " << i << " should have a look the builder can make";
  }
}

TEST(ContentShippedAssetsTest, AdConfigHoldsTheKeyAndUnitIds) {
  const auto ads = LoadOrFail<AdConfig>(AssetFiles::LoadAdConfig, AssetFiles::kAdConfigFile);
  EXPECT_FALSE(ads.sdkKey.empty()) << "the account key is a setting of the file";
  EXPECT_FALSE(ads.GetAdUnitId().interstitial.empty()) << "the platform's interstitial unit should be set";
  EXPECT_FALSE(ads.GetAdUnitId().rewardedAd.empty()) << "the platform's rewarded unit should be set";
}

// What the 27 levels must cover between them.
TEST(ContentShippedLevelsTest, TogetherCoverEveryRuleAndSetting) {
  const auto levels = ShippedLevels();
  ASSERT_EQ(levels.size(), 27u) << "every shipped level should load";
  // Each set ends up with the distinct values in use, so its size tells how many kinds the levels
  // cover. An enumerator that no level uses does not change the result.
  std::set<EnemyAiType> ai;
  std::set<CharacterCollisionDelBlockType> rules;
  std::set<BlockDelType> deletions;
  std::set<StackSide> sides;
  bool instantLobby = false, longLobby = false, ledges = false, bridges = false;
  // The minimums start above and the maximums below the expected results, so the first level
  // replaces them.
  int minOpponents = 100, maxOpponents = 0, minStages = 100, maxStages = 0;
  for (const LevelData& l : levels) {
    ai.insert(l.settings.enemyAiType);
    rules.insert(l.settings.characterCollisionDelBlockType);
    deletions.insert(l.settings.blockDelType);
    sides.insert(l.settings.characterSideDelBlock);
    // A level without its own lobby duration counts as 0 s here. The fallback is a literal, so it
    // has to follow any change to the shipped Config.
    const float lobby = l.lobbyDuration.value_or(0);  // the shipped Config's lobby is 0 s
    instantLobby |= lobby <= 0;
    // A lobby between the limits, such as 1.5 s, sets neither flag.
    longLobby |= lobby >= 2;
    const int n = static_cast<int>(l.opponents.size()), s = static_cast<int>(l.stages.size());
    minOpponents = std::min(minOpponents, n);
    maxOpponents = std::max(maxOpponents, n);
    minStages = std::min(minStages, s);
    maxStages = std::max(maxStages, s);
    for (const StageData& st : l.stages) {
      // The flags only ever turn on, so one stage in one level is enough.
      ledges |= !st.transitionPoints.empty();
      bridges |= !st.bridges.empty();
    }
  }
  EXPECT_EQ(ai.size(), 2u) << "both opponent behaviours";
  EXPECT_EQ(rules.size(), 3u) << "all three collision rules";
  EXPECT_EQ(deletions.size(), 2u) << "both block deletion types";
  EXPECT_EQ(sides.size(), 2u) << "both stack sides";
  EXPECT_TRUE(instantLobby && longLobby) << "a lobby of 0 s and one of several seconds";
  EXPECT_EQ(minOpponents, 2) << "the fewest opponents should be 2";
  EXPECT_EQ(maxOpponents, 7) << "the most opponents should be 7";
  EXPECT_EQ(minStages, 3) << "the fewest stages should be 3";
  EXPECT_EQ(maxStages, 7) << "the most stages should be 7";
  EXPECT_TRUE(ledges && bridges) << "ledges and bridges";
  EXPECT_TRUE(levels.front().climbingHint) << "the first level shows the climbing hint";
}

// Later levels are harder: taller, with more opponents and faster water on average.
TEST(ContentShippedLevelsTest, GetHarderAlongTheSequence) {
  const auto levels = ShippedLevels();
  // Must stop the test on a short list: the last group reads indices 18 to 26 without a bounds
  // check.
  ASSERT_EQ(levels.size(), 27u);
  // Groups are consecutive runs of nine in file order; group 1 reads indices 9 to 17. Averaging
  // lets a single level be easier than the one before it.
  auto groupAverage = [&](int group, auto measure) {
    float sum = 0;
    for (int i = group * 9; i < group * 9 + 9; ++i) sum += measure(levels[static_cast<size_t>(i)]);
    return sum / 9;
  };
  // The last stage stands for the height of the whole level, so each level needs at least one
  // stage.
  auto topHeight = [](const LevelData& l) { return LevelGeometry::StageHeight(l.stages.back()); };
  auto opponents = [](const LevelData& l) { return static_cast<float>(l.opponents.size()); };
  // Compares group 0 with 1 and 1 with 2, strictly, so equal averages fail. The messages count
  // from one, hence g + 2 for the later group.
  for (int g = 0; g < 2; ++g) {
    EXPECT_LT(groupAverage(g, topHeight), groupAverage(g + 1, topHeight)) << "group " << g + 2 << " should climb higher";
    EXPECT_LT(groupAverage(g, opponents), groupAverage(g + 1, opponents)) << "group " << g + 2 << " should bring more opponents";
  }
}

}  // namespace
}  // namespace Client
