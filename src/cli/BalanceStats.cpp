/*
 * Condenses match reports into figures per level and per group, and compares them with the
 * targets. Summarise turns the reports of one level into a LevelBalance, SummariseGroups averages
 * neighbouring levels of the same group, and Misses and GroupMisses put deviations into words.
 * ToJson ties these together into the document that gets saved. The functions keep no state
 * between calls; the checks that look at a predecessor get it as a pointer, null for the first
 * entry.
 */
#include "cli/BalanceStats.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace Client::Balance {
namespace {

// The 97.5% point of the standard normal distribution, which leaves 2.5% on each side for a
// two-sided 95% interval.
constexpr double kZ95 = 1.959964;

// Gives 0 for a key that is absent or not a number, so an incomplete report is counted with zeros
// and does not throw.
double Number(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

std::string Text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Tells "never happened" (absent or null) from a recorded time. A value of 0 counts as set.
bool IsSet(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && !it->is_null();
}

double Round(double value, double step) { return std::round(value / step) * step; }

}  // namespace

// The Wilson score interval, which stays useful for few matches and for rates near 0 or 1. 15 wins
// of 30 give about 0.33 to 0.67, and 30 of 30 still give a lower end of about 0.89. Without trials
// nothing is known, so the result is the full range.
Interval WilsonInterval(int successes, int trials) {
  if (trials <= 0) return {0, 1};
  const double n = trials;
  const double p = successes / n;
  const double z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
  // The clamping takes off rounding errors that would push an end just past 0 or 1.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Interpolates linearly between the two nearest sorted values. For 10, 20, 30, 40 and q = 0.5 the
// place is 0.5 * 3 = 1.5, halfway between 20 and 30, so the result is 25. The vector is taken by
// value because it gets sorted here.
double Quantile(std::vector<double> values, double q) {
  // Needed before the size is reduced by one, which would wrap around for an empty list.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double at = std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(std::floor(at));
  // Capped so that q = 1 does not read past the last value.
  const size_t above = std::min(values.size() - 1, below + 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

// Counts over the matches in one pass, then derives rates and quantiles. The group is left for the
// caller to fill in.
LevelBalance Summarise(const std::string& level, int position, const std::vector<nlohmann::json>& matches) {
  LevelBalance b;
  b.level = level;
  b.position = position;
  std::vector<double> seconds;
  int opponentsOnTop = 0;
  for (const nlohmann::json& m : matches) {
    if (!m.is_object()) continue;
    ++b.matches;
    const std::string end = Text(m, "end");
    // A match that ran out of time is not a win, even if its report says so.
    const bool win = Text(m, "result") == "win" && end != "time";
    if (end == "time") ++b.unfinished;
    // Lost and unfinished matches enter the length figures as well, the latter with the time they
    // had reached.
    seconds.push_back(Number(m, "seconds"));
    b.coins += static_cast<int>(Number(m, "coins"));
    bool anyOnTop = false;
    const auto runners = m.find("runners");
    if (runners != m.end() && runners->is_array()) {
      for (const nlohmann::json& r : *runners) {
        if (!r.is_object()) continue;
        const bool player = r.value("player", false);
        const bool drowned = IsSet(r, "drownedAt");
        const double stuck = Number(r, "stuckSeconds");
        if (player) {
          // Adding a bool adds 0 or 1.
          b.playerDrownings += drowned;
          b.playerLongestStuckSeconds = std::max(b.playerLongestStuckSeconds, stuck);
          // A report without "highestStage" reads as 0 and so counts as a win without a climb.
          if (win && Number(r, "highestStage") < 1) ++b.winsWithoutClimb;
        } else {
          b.opponentDrownings += drowned;
          b.longestStuckSeconds = std::max(b.longestStuckSeconds, stuck);
          if (IsSet(r, "topAt")) {
            // Counts runners, whereas `anyOnTop` counts matches: two opponents on top in one of
            // two matches give 1.0 per match, but one match.
            ++opponentsOnTop;
            anyOnTop = true;
          }
        }
      }
    }
    b.matchesWithOpponentOnTop += anyOnTop;
    // The figures above cover every match; those below cover wins only.
    if (!win) continue;
    ++b.wins;
    if (end == "crown") ++b.crownWins;
    if (end == "water") ++b.waterWins;
  }
  b.winRate = b.matches ? static_cast<double>(b.wins) / b.matches : 0;
  b.winInterval = WilsonInterval(b.wins, b.matches);
  b.medianSeconds = Quantile(seconds, 0.5);
  b.p10Seconds = Quantile(seconds, 0.1);
  b.p90Seconds = Quantile(seconds, 0.9);
  b.opponentsOnTopPerMatch = b.matches ? static_cast<double>(opponentsOnTop) / b.matches : 0;
  return b;
}

std::vector<std::string> Misses(const LevelBalance& b, const LevelBalance* before, const Targets& t) {
  std::vector<std::string> misses;
  // Rounding is for the texts alone; the comparisons use the exact rates.
  const auto percent = [](double v) { return static_cast<int>(std::lround(v * 100)); };
  if (b.winRate < t.winRateMin) misses.push_back(fmt::format("win rate {}% below {}%", percent(b.winRate), percent(t.winRateMin)));
  if (b.winRate > t.winRateMax) misses.push_back(fmt::format("win rate {}% above {}%", percent(b.winRate), percent(t.winRateMax)));
  // The tolerance absorbs floating-point error: 0.8 - 0.7 comes out slightly above 0.1 and would
  // otherwise break a limit of exactly 0.1.
  if (before && before->winRate - b.winRate > t.maxStepHarder + 1e-9)
    misses.push_back(fmt::format("{} points harder than {}", percent(before->winRate - b.winRate), before->level));
  if (b.medianSeconds < t.lengthMin) misses.push_back(fmt::format("median {:.1f} s below {:g} s", b.medianSeconds, t.lengthMin));
  if (b.medianSeconds > t.lengthMax) misses.push_back(fmt::format("median {:.1f} s above {:g} s", b.medianSeconds, t.lengthMax));
  // A share exactly at the limit passes: with a limit of 0.5 and 10 wins, 5 by water are accepted
  // and 6 are not.
  if (b.wins > 0 && b.waterWins > t.waterWinShareMax * b.wins)
    misses.push_back(fmt::format("{} of {} wins by the water", b.waterWins, b.wins));
  if (b.winsWithoutClimb > 0) misses.push_back(fmt::format("{} wins without a climb", b.winsWithoutClimb));
  return misses;
}

std::vector<GroupBalance> SummariseGroups(const std::vector<LevelBalance>& levels) {
  std::vector<GroupBalance> groups;
  for (const LevelBalance& b : levels) {
    // Only neighbours are merged, so a group name that returns after another group starts a new
    // entry. DrawGroups relies on this to turn counts into column ranges.
    if (groups.empty() || groups.back().name != b.group) {
      GroupBalance g;
      g.name = b.group;
      g.firstPosition = b.position;
      groups.push_back(g);
    }
    GroupBalance& g = groups.back();
    g.lastPosition = b.position;
    ++g.levels;
    // The mean fields hold sums until the second loop divides them. Levels weigh the same however
    // many matches they had: rates of 0.9 and 0.5 average to 0.7.
    g.meanWinRate += b.winRate;
    g.meanMedianSeconds += b.medianSeconds;
  }
  for (GroupBalance& g : groups) {
    // Cannot divide by zero, since a group is created together with its first level.
    g.meanWinRate /= g.levels;
    g.meanMedianSeconds /= g.levels;
  }
  return groups;
}

std::vector<std::string> GroupMisses(const GroupBalance& g, const GroupBalance* before) {
  std::vector<std::string> misses;
  if (!before) return misses;
  // Each group is expected to be harder and longer than the one before it, so equal means count as
  // a miss too.
  if (g.meanWinRate >= before->meanWinRate)
    misses.push_back(fmt::format("mean win rate {:.0f}% not below {}'s {:.0f}%", g.meanWinRate * 100, before->name,
                                 before->meanWinRate * 100));
  if (g.meanMedianSeconds <= before->meanMedianSeconds)
    misses.push_back(fmt::format("mean median {:.1f} s not above {}'s {:.1f} s", g.meanMedianSeconds, before->name,
                                 before->meanMedianSeconds));
  return misses;
}

nlohmann::json ToJson(const std::vector<LevelBalance>& levels, const Targets& t, const std::string& bot, int seeds) {
  nlohmann::json out;
  out["bot"] = bot;
  out["seeds"] = seeds;
  // nlohmann::json reads a braced list as an object when its elements are all pairs starting with
  // a string, and otherwise as an array. The limits therefore become two-element arrays under
  // their keys.
  out["targets"] = {{"winRate", {t.winRateMin, t.winRateMax}},
                    {"medianSeconds", {t.lengthMin, t.lengthMax}},
                    {"waterWinShareMax", t.waterWinShareMax},
                    {"maxStepHarder", t.maxStepHarder}};
  // Made an array explicitly, so that without levels the file holds [] and not null.
  nlohmann::json list = nlohmann::json::array();
  int wins = 0, waterWins = 0, matches = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelBalance& b = levels[i];
    wins += b.wins;
    waterWins += b.waterWins;
    matches += b.matches;
    list.push_back({
        {"level", b.level},
        {"group", b.group},
        {"position", b.position},
        {"matches", b.matches},
        {"wins", b.wins},
        {"winRate", Round(b.winRate, 0.001)},
        {"winRate95", {Round(b.winInterval.low, 0.001), Round(b.winInterval.high, 0.001)}},
        {"crownWins", b.crownWins},
        {"waterWins", b.waterWins},
        {"unfinished", b.unfinished},
        {"winsWithoutClimb", b.winsWithoutClimb},
        {"medianSeconds", Round(b.medianSeconds, 0.1)},
        {"spreadSeconds", {Round(b.p10Seconds, 0.1), Round(b.p90Seconds, 0.1)}},
        {"opponentsOnTopPerMatch", Round(b.opponentsOnTopPerMatch, 0.01)},
        {"matchesWithOpponentOnTop", b.matchesWithOpponentOnTop},
        {"playerDrownings", b.playerDrownings},
        {"opponentDrownings", b.opponentDrownings},
        {"longestStuckSeconds", Round(b.longestStuckSeconds, 0.1)},
        {"playerLongestStuckSeconds", Round(b.playerLongestStuckSeconds, 0.1)},
        {"coins", b.coins},
        {"misses", Misses(b, i > 0 ? &levels[i - 1] : nullptr, t)},
    });
  }
  out["levels"] = std::move(list);
  nlohmann::json groups = nlohmann::json::array();
  const std::vector<GroupBalance> summed = SummariseGroups(levels);
  for (size_t i = 0; i < summed.size(); ++i) {
    const GroupBalance& g = summed[i];
    groups.push_back({{"name", g.name},
                      {"levels", {g.firstPosition, g.lastPosition}},
                      {"meanWinRate", Round(g.meanWinRate, 0.001)},
                      {"meanMedianSeconds", Round(g.meanMedianSeconds, 0.1)},
                      {"misses", GroupMisses(g, i > 0 ? &summed[i - 1] : nullptr)}});
  }
  out["groups"] = std::move(groups);
  out["total"] = {{"matches", matches}, {"wins", wins}, {"waterWins", waterWins}};
  return out;
}

}  // namespace Client::Balance
