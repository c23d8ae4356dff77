/*
 * Runs the balance command: it parses the options, plays each chosen level with each seed in child
 * processes of the game, and sums up what they report. RunBalance builds a list of Jobs, PlayAll
 * works through it with a bounded number of children, and each child leaves its result in a report
 * file of its own. Those files are the only channel back from the matches, so they are read after
 * PlayAll returns and before the work folder is removed. The summaries then feed the JSON file,
 * the chart and the console lines, all judged against one set of targets.
 */
#include "cli/BalanceCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/BalanceChart.h"
#include "cli/BalanceStats.h"
#include "content/AssetFiles.h"
#include "content/ContentCatalog.h"
#include "match/AutoplayBot.h"

// POSIX leaves it to the program to declare this variable. Spawn passes it on so that the children
// inherit the environment.
extern char** environ;

namespace Client {
namespace {

namespace fs = std::filesystem;

// Accepts the text only if the whole of it is one number in the range of int, so "", "12x", "+5"
// and " 5" fail. A minus sign is accepted, so callers check the lower limit themselves. After a
// failure `out` may already have changed: "12x" leaves 12 in it.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "5" or "3-9".
bool ParseRange(const std::string& text, int& first, int& last) {
  // Splits at the first dash, so "-5" has an empty first half and fails. "5" gives 5 to 5, and
  // "9-3" is turned down by the order check at the end.
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!ParseInt(text, first)) return false;
    last = first;
  } else if (!ParseInt(text.substr(0, dash), first) || !ParseInt(text.substr(dash + 1), last)) {
    return false;
  }
  return first >= 1 && last >= first;
}

// A level together with its group, flattened out of the nested configuration so that a position on
// the command line is simply an index plus one.
struct SequencedLevel {
  std::string name;   // the level's scene name
  std::string group;  // the group it is played in
};

// The level sequence, in play order.
std::vector<SequencedLevel> LevelSequence(std::string& error) {
  ContentIssues issues;
  const std::string path = ContentCatalog::ConfigFile(AssetFiles::kLevelGroupConfigFile);
  const auto config = AssetFiles::LoadLevelGroupConfig(path, issues);
  std::vector<SequencedLevel> levels;
  if (config) {
    for (const auto& group : config->groups)
      for (const std::string& level : group.levels) levels.push_back({level, group.name});
  }
  // An unreadable configuration and one without levels end the same way: an empty result with
  // `error` set.
  if (levels.empty()) error = "no levels found in " + path;
  return levels;
}

// Follows Linux's link to the running executable, so the matches are played by the same build as
// this command. Returns an empty string when the link cannot be read.
std::string OwnBinary() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

// One match to play. `report` is the file the child is told to write, and `data` is the folder it
// is given for its save.
struct Job {
  int position = 0;  // 1-based
  std::string level;
  int seed = 0;
  fs::path report;
  fs::path data;
};

// Starts the game on one match, its output thrown away; the arguments go to it as they
// are, through no shell. Returns the child's id, or -1.
pid_t Spawn(const std::string& game, const std::vector<std::string>& args) {
  // The array holds bare pointers into `game` and `args`, which therefore must outlive the call to
  // posix_spawn. The casts are needed because its signature takes non-const strings, and the
  // closing null marks the end of the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(game.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // The path is used as given, without a search through PATH. The call returns an error number
  // instead of setting errno, so 0 is the only success.
  const int rc = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::vector<std::string> MatchArgs(const BalanceOptions& o, const Job& job) {
  return {"--headless", "--autoplay",
          "--data-dir", job.data.string(),
          "--level", std::to_string(job.position - 1),
          "--seed", std::to_string(job.seed),
          "--bot", o.bot,
          "--max-seconds", fmt::format("{:g}", o.maxSeconds),
          "--report", job.report.string()};
}

// Reads one JSON object per line. A file that was never written gives an empty list, and a line
// that is cut short or is not an object is dropped, so one broken report does not stop the run.
std::vector<nlohmann::json> ReadReport(const fs::path& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The `false` turns exceptions off, so a bad line comes back as a discarded value, which the
    // next check filters out.
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) lines.push_back(std::move(parsed));
  }
  return lines;
}

// Words for the progress line, taken from the first report line alone. An end of "time" is shown
// as unfinished, whatever result the report gives.
std::string Outcome(const std::vector<nlohmann::json>& lines) {
  if (lines.empty()) return "no report";
  const nlohmann::json& m = lines.front();
  const std::string end = m.value("end", "");
  const double seconds = m.value("seconds", 0.0);
  if (end == "time") return fmt::format("unfinished after {:.1f} s", seconds);
  return fmt::format("{} by {} in {:.1f} s", m.value("result", "?"), end, seconds);
}

// Plays every job, at most `jobs` at once, and prints each one as it ends.
bool PlayAll(const BalanceOptions& o, const std::string& game, std::vector<Job>& jobs, int parallel) {
  // Maps the id of each running child to its index in `jobs`. `next` is the first job not yet
  // tried, and `done` counts those that ended or could not start.
  std::map<pid_t, size_t> running;
  size_t next = 0, done = 0;
  bool ok = true;
  while (done < jobs.size()) {
    // Tops the pool up before each wait. With 5 jobs and 2 at a time, two start at once and each
    // finished match then makes room for one more. `parallel` has to be at least 1 for anything to
    // start.
    while (next < jobs.size() && static_cast<int>(running.size()) < parallel) {
      const pid_t pid = Spawn(game, MatchArgs(o, jobs[next]));
      if (pid < 0) {
        std::fprintf(stderr, "floodtower: cannot start %s\n", game.c_str());
        ok = false;
        // A failed start counts as done, or the outer loop would wait for a match that never runs.
        ++done;
      } else {
        running[pid] = next;
      }
      ++next;
    }
    // Nothing is left to wait for when the last starts have all failed.
    if (running.empty()) break;
    int status = 0;
    // Waits for whichever child ends first. Its exit status is not evaluated: the outcome comes
    // from the report, and a match without one is printed as "no report".
    const pid_t ended = ::waitpid(-1, &status, 0);
    if (ended < 0) break;
    const auto it = running.find(ended);
    if (it == running.end()) continue;  // not one of ours
    // Refers into `jobs`, not into the map, so it stays valid after the erase.
    const Job& job = jobs[it->second];
    running.erase(it);
    ++done;
    std::printf("[%zu/%zu] %s seed %d: %s\n", done, jobs.size(), job.level.c_str(), job.seed,
                Outcome(ReadReport(job.report)).c_str());
    std::fflush(stdout);
  }
  return ok;
}

}  // namespace

// Reads the arguments as pairs of option and value, except for help. Values are checked here as
// far as possible without the level list; the upper end of --levels is compared with it in
// RunBalance.
std::optional<BalanceOptions> ParseBalanceOptions(const std::vector<std::string>& args, std::string& error) {
  BalanceOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Returns at once, so arguments after the help flag are not checked, while a mistake before
      // it is still reported.
      o.help = true;
      return o;
    }
    std::string v;
    if (i + 1 >= args.size()) {
      error = a.rfind("--", 0) == 0 ? "option " + a + " needs a value" : "unknown argument \"" + a + "\"";
      return std::nullopt;
    }
    // Steps over the value, so the loop goes on with the next option.
    v = args[++i];
    if (a == "--levels") {
      if (!ParseRange(v, o.firstLevel, o.lastLevel)) {
        error = "--levels needs level numbers A-B (from 1), got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--seeds") {
      if (!ParseInt(v, o.seeds) || o.seeds < 1) {
        error = "--seeds needs a count of 1 or more, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--bot") {
      if (!AutoplayBot::IsBotName(v)) {
        error = "--bot needs one of " + AutoplayBot::BotNamesText() + ", got \"" + v + "\"";
        return std::nullopt;
      }
      o.bot = v;
    } else if (a == "--out") {
      o.outDir = v;
    } else if (a == "--jobs") {
      if (!ParseInt(v, o.jobs) || o.jobs < 1) {
        error = "--jobs needs a count of 1 or more, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--data-dir") {
      o.dataDir = v;
    } else if (a == "--max-seconds") {
      int seconds = 0;
      if (!ParseInt(v, seconds) || seconds < 1) {
        error = "--max-seconds needs whole seconds, 1 or more, got \"" + v + "\"";
        return std::nullopt;
      }
      o.maxSeconds = static_cast<float>(seconds);
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  return o;
}

int RunBalance(const std::vector<std::string>& args) {
  std::string error;
  const auto options = ParseBalanceOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "floodtower balance: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::printf("usage: floodtower balance [--levels A-B] [--seeds N] [--bot expert|casual|idle] [--out DIR]\n"
                "                          [--jobs N] [--data-dir DIR] [--max-seconds T]\n"
                "plays every level of the range headless with seeds 1..N and writes DIR/balance.json,\n"
                "DIR/balance.png and DIR/matches.jsonl (docs/balance.md says what they hold)\n");
    return 0;
  }
  return RunBalance(*options);
}

int RunBalance(const BalanceOptions& o) {
  std::string error;
  const std::vector<SequencedLevel> sequence = LevelSequence(error);
  if (sequence.empty()) {
    std::fprintf(stderr, "floodtower balance: %s\n", error.c_str());
    return 1;
  }
  // ParseRange has ensured that the first level is at least 1 and not after the last, so checking
  // the last one alone keeps every `sequence[position - 1]` below in bounds.
  const int last = o.lastLevel ? o.lastLevel : static_cast<int>(sequence.size());
  if (last > static_cast<int>(sequence.size())) {
    std::fprintf(stderr, "floodtower balance: --levels goes to %d, the game has %zu levels\n", last, sequence.size());
    return 2;
  }
  const std::string game = o.game.empty() ? OwnBinary() : o.game;
  if (game.empty()) {
    std::fprintf(stderr, "floodtower balance: cannot find the game's own binary\n");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(o.outDir, ec);
  if (ec) {
    std::fprintf(stderr, "floodtower balance: cannot make the folder %s: %s\n", o.outDir.c_str(), ec.message().c_str());
    return 1;
  }

  // Each match starts from a fresh save of its own, in a folder of its own.
  std::string work = (fs::temp_directory_path() / "floodtower-balance-XXXXXX").string();
  // mkdtemp replaces the six X's in place to make a unique name, so `work` must be a writable
  // string and holds the real path only after this call.
  if (!::mkdtemp(work.data())) {
    std::fprintf(stderr, "floodtower balance: cannot make a work folder\n");
    return 1;
  }
  // With --data-dir the save folders lie outside `work` and so survive the clean-up. The reports
  // stay in `work` either way.
  const fs::path dataRoot = o.dataDir.empty() ? fs::path(work) : fs::path(o.dataDir);
  std::vector<Job> jobs;
  for (int position = o.firstLevel; position <= last; ++position) {
    for (int seed = 1; seed <= o.seeds; ++seed) {
      // Level and seed together make the names unique, so matches running side by side do not
      // share files: level 5 with seed 12 gives "L05-S12".
      const std::string tag = fmt::format("L{:02d}-S{}", position, seed);
      jobs.push_back({position, sequence[position - 1].name, seed, fs::path(work) / (tag + ".jsonl"), dataRoot / ("balance-" + tag)});
    }
  }
  // hardware_concurrency may return 0 when the number of cores is unknown.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int parallel = o.jobs > 0 ? o.jobs : cores;
  std::printf("balance: %zu matches (%d levels x %d seeds, bot %s), %d at a time\n", jobs.size(), last - o.firstLevel + 1,
              o.seeds, o.bot.c_str(), parallel);
  std::fflush(stdout);
  // The result is kept for the exit code only. When some matches could not start, the others are
  // still summed up and written.
  const bool played = PlayAll(o, game, jobs, parallel);

  // Every match's report line is kept beside the summary, level by level and seed by seed,
  // so a designer can look into the single matches behind a figure.
  std::vector<Balance::LevelBalance> levels;
  const fs::path matchesPath = fs::path(o.outDir) / "matches.jsonl";
  std::ofstream matchLines(matchesPath);
  for (int position = o.firstLevel; position <= last; ++position) {
    std::vector<nlohmann::json> matches;
    // Goes by the job list and not by the order in which matches ended, so the line order does not
    // depend on timing.
    for (const Job& job : jobs) {
      if (job.position != position) continue;
      for (nlohmann::json& line : ReadReport(job.report)) {
        matchLines << line.dump() << "\n";
        matches.push_back(std::move(line));
      }
    }
    // A level whose matches left no report still gets an entry, with zero matches, so the list
    // keeps one entry per position.
    levels.push_back(Balance::Summarise(sequence[position - 1].name, position, matches));
    // Summarise does not know the group. It has to be set before the chart, the JSON and the group
    // lines are made, since they split the levels by it.
    levels.back().group = sequence[position - 1].group;
  }
  // Closing flushes the stream, so a late write error shows in its state, which is tested once the
  // other files are written.
  matchLines.close();
  // The reports have been read by now. The error code overload keeps a failed clean-up from
  // throwing.
  fs::remove_all(work, ec);

  const Balance::Targets targets;
  const fs::path jsonPath = fs::path(o.outDir) / "balance.json";
  std::ofstream json(jsonPath);
  json << Balance::ToJson(levels, targets, o.bot, o.seeds).dump(2) << "\n";
  json.close();
  const fs::path pngPath = fs::path(o.outDir) / "balance.png";
  const std::string title = fmt::format("FLOODTOWER BALANCE: BOT {}, {} SEEDS", o.bot, o.seeds);
  const bool pictured = Balance::WritePng(Balance::DrawChart(levels, targets, title), pngPath.string());
  if (!json || !pictured || !matchLines) {
    std::fprintf(stderr, "floodtower balance: cannot write %s\n",
                 (!json ? jsonPath : !pictured ? pngPath : matchesPath).c_str());
    return 1;
  }

  int missing = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    // Compares with the previous level of the chosen range. With --levels 5-9, level 5 therefore
    // has no step check.
    const auto misses = Balance::Misses(levels[i], i > 0 ? &levels[i - 1] : nullptr, targets);
    missing += !misses.empty();
    std::string notes;
    for (const std::string& m : misses) notes += (notes.empty() ? "  " : "; ") + m;
    const Balance::LevelBalance& b = levels[i];
    std::printf("%s  win %3.0f%% [%3.0f-%3.0f]  median %5.1f s  water wins %d/%d%s\n", b.level.c_str(), b.winRate * 100,
                b.winInterval.low * 100, b.winInterval.high * 100, b.medianSeconds, b.waterWins, b.wins, notes.c_str());
  }
  const std::vector<Balance::GroupBalance> groups = Balance::SummariseGroups(levels);
  for (size_t i = 0; i < groups.size(); ++i) {
    const Balance::GroupBalance& g = groups[i];
    std::string notes;
    for (const std::string& m : Balance::GroupMisses(g, i > 0 ? &groups[i - 1] : nullptr)) notes += (notes.empty() ? "  " : "; ") + m;
    std::printf("group %s (levels %d-%d)  mean win %3.0f%%  mean median %5.1f s%s\n", g.name.c_str(), g.firstPosition,
                g.lastPosition, g.meanWinRate * 100, g.meanMedianSeconds, notes.c_str());
  }
  std::printf("balance: %d of %zu levels outside the targets; wrote %s, %s and %s\n", missing, levels.size(),
              jsonPath.c_str(), pngPath.c_str(), matchesPath.c_str());
  // Missed targets do not affect the exit code; it is 1 here only if PlayAll reported a child that
  // could not be started.
  return played ? 0 : 1;
}

}  // namespace Client
