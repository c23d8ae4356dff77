#pragma once
// The balance figures of a set of headless matches: per level the win rate with its 95%
// interval, how the wins came (crown or water), the spread of match lengths, how far the
// opponents got, drownings, the longest stand-still and the coins paid. Read from the match
// report lines (docs/report.md).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Client::Balance {

// The bands a level should fall in when played by the casual bot.
struct Targets {
  double winRateMin = 0.35;
  double winRateMax = 0.75;
  double lengthMin = 30;  // median race seconds
  double lengthMax = 90;
  double waterWinShareMax = 0.05;  // of all wins
  double maxStepHarder = 0.15;     // win-rate points one level may fall below the one before
};

struct Interval {
  double low = 0;
  double high = 0;
};

// The 95% Wilson score interval of `successes` in `trials` (0..1; [0, 1] with no trials).
Interval WilsonInterval(int successes, int trials);

// The `q` quantile (0..1) of `values` by linear interpolation; 0 when empty.
double Quantile(std::vector<double> values, double q);

struct LevelBalance {
  std::string level;
  std::string group;  // the level group it belongs to (empty when unknown)
  int position = 0;   // 1-based place in the level sequence
  int matches = 0;
  int wins = 0;
  int crownWins = 0;
  int waterWins = 0;         // the player drowned and still ranked first
  int unfinished = 0;        // stopped by the time limit before an outcome
  int winsWithoutClimb = 0;  // won without ever leaving the bottom floor
  double winRate = 0;
  Interval winInterval;
  double medianSeconds = 0;
  double p10Seconds = 0;
  double p90Seconds = 0;
  double opponentsOnTopPerMatch = 0;  // opponents that stood on the top stage, per match
  int matchesWithOpponentOnTop = 0;
  int playerDrownings = 0;
  int opponentDrownings = 0;
  double longestStuckSeconds = 0;        // of any opponent
  double playerLongestStuckSeconds = 0;  // of the player
  int coins = 0;                         // paid by the results screens in all
};

// Sums one level's matches up (report lines as parsed JSON objects).
LevelBalance Summarise(const std::string& level, int position, const std::vector<nlohmann::json>& matches);

// Whether a level misses a band, as short notes ("win rate 81% above 75%"); empty when it fits.
std::vector<std::string> Misses(const LevelBalance& level, const LevelBalance* before, const Targets& targets);

// One level group's levels taken together: from group to group the curve should get harder
// (a lower mean win rate) and longer (a higher mean of the levels' median lengths).
struct GroupBalance {
  std::string name;
  int firstPosition = 0;  // the group's first and last level in the run, 1-based
  int lastPosition = 0;
  int levels = 0;
  double meanWinRate = 0;
  double meanMedianSeconds = 0;
};

// The groups of the run, in order: runs of consecutive levels with the same `group`.
std::vector<GroupBalance> SummariseGroups(const std::vector<LevelBalance>& levels);

// Whether a group breaks the trend from the one before ("mean win rate 62% not below
// Harbour's 60%"); empty when it keeps it or is the first.
std::vector<std::string> GroupMisses(const GroupBalance& group, const GroupBalance* before);

// The whole balance file: the run's settings, the targets and one entry per level.
nlohmann::json ToJson(const std::vector<LevelBalance>& levels, const Targets& targets, const std::string& bot, int seeds);

}  // namespace Client::Balance
