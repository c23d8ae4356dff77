/*
 * Turns the argument words into one CommandLine, or into nullopt and an error line. Leading
 * --data-dir pairs are taken first, then a command word is looked for. save show, stats, levels
 * check and balance return from their own branch with the remaining words in rest, while play and
 * replay take their file and go on to the options. The option loop checks single values as it
 * meets them; combinations are judged after it, once the mode is settled, so the order of options
 * does not matter to those rules.
 */
#include "cli/CommandLine.h"

#include "cli/ScreenDriver.h"
#include <charconv>
#include <cstdlib>

#include "match/AutoplayBot.h"

namespace Client {
namespace {

// The whole text must be the number: for "12x" from_chars stops at the x, so ptr is not end and
// the result is false. Empty text, spaces, a leading plus and values too large for T fail too.
// After a failure out may already hold the digits read, so callers must not use it.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "1280x720": both sides at least the smallest window the interface lays out for.
bool ParseSize(const std::string& text, int& width, int& height) {
  // Splits at the first x, so in "1280x720x2" the height text is "720x2" and is refused. The sides
  // are written before the range test; a caller that gets false has to drop them.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width >= 320 &&
         height >= 240 && width <= 16384 && height <= 16384;
}

// strtof skips leading spaces and reports where it stopped, so "30s" fails because end points at
// the s. Empty text needs its own test: there end equals the start, which is also the end of the
// text.
bool ParseFloat(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

}  // namespace

// The manual page is built from this text as well: it drops the "usage:" line and two leading
// spaces from the others, so keep that layout when adding an option.
const char* UsageText() {
  return "usage:\n"
         "  floodtower                           play in a window\n"
         "  floodtower --headless [--max-seconds T]\n"
         "  floodtower --headless --autoplay [--level N] [--matches K] [--seed S] [--max-seconds T]\n"
         "             [--bot expert|casual|idle] [--report FILE] [--no-water]\n"
         "             [--match-seconds T]      a match ends as a loss after T s (default 300)\n"
         "  floodtower --levels DIR ...         levels and LevelGroupConfig.json from DIR\n"
         "  floodtower play FILE.json [--headless --autoplay ...]  play that level file (checked first)\n"
         "  floodtower --record FILE ...         write the run as a replay (docs/replays.md)\n"
         "  floodtower replay FILE [--headless]  play a replay back in the window (Space pauses, 1/2/4\n"
         "                                       set the speed, F frees the camera); --headless checks\n"
         "                                       it: exit 0 when the outcome is the recorded one, 3 when not\n"
         "  floodtower --data-dir DIR            use DIR for the save file and logs\n"
         "  floodtower --screenshot F.png [--frames N] [--autoplay] [--seed S]\n"
         "  floodtower --screenshot F.png --screen NAME   a picture of one screen: start, hats,\n"
         "                                       settings, lobby, race, stair, pause, podium, win, loss,\n"
         "                                       lost-podium, interstitial, rewarded, debugger\n"
         "  floodtower --size WxH                window size (default 1280x720)\n"
         "  floodtower --font FILE.ttf           draw text with this font\n"
         "  floodtower --verbose                 the log on the terminal too\n"
         "  floodtower --dev                     development shortcut keys (1, 9, G, P)\n"
         "  floodtower save show [FILE]          print the save record as JSON\n"
         "  floodtower levels check [PATH...]    validate level files\n"
         "  floodtower balance [--levels A-B] [--seeds N] [--bot NAME] [--out DIR] [--jobs N]\n"
         "             [--max-seconds T]      play the levels headless, write DIR/balance.json and .png\n"
         "  floodtower stats [FILE] [--json]     summarise an analytics log (default: the data dir's)\n"
         "  floodtower --help | --version\n";
}

namespace {

// The commands that read the data directory take --data-dir after them as well
// (floodtower save show --data-dir D); their other arguments go to the command.
bool TakeDataDir(const std::vector<std::string>& args, size_t from, CommandLine& cl, std::string& error) {
  // Words other than --data-dir keep their order in rest and are not checked here, so an unknown
  // option is left to the command itself.
  for (size_t i = from; i < args.size(); ++i) {
    if (args[i] != "--data-dir") {
      cl.rest.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "option --data-dir needs a value";
      return false;
    }
    // Stepping i over the value keeps the folder name out of rest. The next word is taken whatever
    // it looks like, and the last --data-dir given wins.
    cl.dataDir = args[++i];
  }
  return true;
}

}  // namespace

// The words start after the program's own name, since the first one is already compared with the
// commands. On nullopt the partly filled CommandLine is dropped, which is why the helpers may
// write into it before they fail.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  // The data directory may come before a command: floodtower --data-dir D save show.
  size_t first = 0;
  // Needs a word after the option. A lone --data-dir at the end is left where it is, and the
  // option loop then reports its missing value.
  while (first + 1 < args.size() && args[first] == "--data-dir") {
    cl.dataDir = args[first + 1];
    first += 2;
  }
  // The size is tested before the words are read. A first word alone, such as "save", is no
  // command and ends up in the option loop as an unknown option.
  auto isCommand = [&](const char* a, const char* b) {
    return args.size() >= first + 2 && args[first] == a && args[first + 1] == b;
  };
  if (isCommand("save", "show")) {
    cl.mode = CommandLine::Mode::SaveShow;
    if (!TakeDataDir(args, first + 2, cl, error)) return std::nullopt;
    return cl;
  }
  if (args.size() > first && args[first] == "stats") {
    cl.mode = CommandLine::Mode::Stats;
    if (!TakeDataDir(args, first + 1, cl, error)) return std::nullopt;
    return cl;
  }
  // Here --data-dir is not picked out after the command: the words go on unchanged, and the check
  // refuses one that starts with a dash.
  if (isCommand("levels", "check")) {
    cl.mode = CommandLine::Mode::LevelsCheck;
    cl.rest.assign(args.begin() + static_cast<long>(first) + 2, args.end());
    return cl;
  }
  if (args.size() >= first + 1 && args[first] == "balance") {
    cl.mode = CommandLine::Mode::Balance;
    cl.rest.assign(args.begin() + static_cast<long>(first) + 1, args.end());
    return cl;
  }
  // Unlike the commands above, play does not return: it takes its file, moves first past both
  // words and lets the options follow. A word starting with a dash is refused as a file name, so
  // "play --headless" gives this message instead of looking for such a file.
  if (args.size() > first && args[first] == "play") {
    if (args.size() < first + 2 || args[first + 1].empty() || args[first + 1][0] == '-') {
      error = "play needs a level file: floodtower play FILE.json";
      return std::nullopt;
    }
    cl.playFile = args[first + 1];
    first += 2;
  }
  // Tested after play, so "play A.json replay B" gets here with both files set; the replay rule at
  // the end refuses that pair.
  if (args.size() > first && args[first] == "replay") {
    if (args.size() < first + 2 || args[first + 1].empty() || args[first + 1][0] == '-') {
      error = "replay needs a replay file: floodtower replay FILE [--headless]";
      return std::nullopt;
    }
    cl.replayFile = args[first + 1];
    first += 2;
  }
  // Kept apart from the mode until the loop is over, because --screenshot may come before or after
  // it.
  bool headless = false;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the word after the option and moves i onto it, so the loop does not read the value as
    // an option. The reference a stays bound to the option's own word, so messages can still name
    // it after i has moved.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // Returns at once, so words after --help are not looked at, while a bad option before it is
    // still reported.
    if (a == "--help" || a == "-h") {
      cl.mode = CommandLine::Mode::Help;
      return cl;
    } else if (a == "--version") {
      cl.mode = CommandLine::Mode::Version;
      return cl;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--autoplay") {
      cl.autoplay = true;
    } else if (a == "--level") {
      // Parsed into a local because cl.level must stay unset when the option is missing: position
      // 0 is a valid request. The upper end is checked in RunGame, where the number of levels is
      // known.
      int n = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, n) || n < 0) {
        error = "--level needs a level position (0 or more), got \"" + v + "\"";
        return std::nullopt;
      }
      cl.level = n;
    } else if (a == "--levels") {
      if (!value(cl.levelsDir)) return std::nullopt;
    } else if (a == "--match-seconds") {
      if (!value(v)) return std::nullopt;
      // The negated comparison also refuses "nan", which strtof reads as a number but which is not
      // above 0.
      if (!ParseFloat(v, cl.matchSeconds) || !(cl.matchSeconds > 0)) {
        error = "--match-seconds needs a number of seconds above 0, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--matches") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, cl.matches) || cl.matches < 1) {
        error = "--matches needs a count of 1 or more, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      // Being unsigned, it takes no minus sign: "-1" is refused rather than wrapped to a huge
      // seed.
      unsigned long long s = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, s)) {
        error = "--seed needs a whole number, got \"" + v + "\"";
        return std::nullopt;
      }
      cl.seed = s;
    } else if (a == "--max-seconds") {
      if (!value(v)) return std::nullopt;
      // Negative values are refused because the default of -1 stands for an option that was not
      // given; 0 is accepted.
      if (!ParseFloat(v, cl.maxSeconds) || cl.maxSeconds < 0) {
        error = "--max-seconds needs a number of seconds, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--data-dir") {
      if (!value(cl.dataDir)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(cl.screenshotPath)) return std::nullopt;
      cl.mode = CommandLine::Mode::Screenshot;
    } else if (a == "--record") {
      if (!value(cl.recordPath)) return std::nullopt;
    } else if (a == "--report") {
      if (!value(cl.reportPath)) return std::nullopt;
    } else if (a == "--no-water") {
      cl.noWater = true;
    } else if (a == "--bot") {
      if (!value(cl.bot)) return std::nullopt;
      if (!AutoplayBot::IsBotName(cl.bot)) {
        error = "--bot needs one of " + AutoplayBot::BotNamesText() + ", got \"" + cl.bot + "\"";
        return std::nullopt;
      }
    } else if (a == "--font") {
      if (!value(cl.fontPath)) return std::nullopt;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      if (!ParseSize(v, cl.windowWidth, cl.windowHeight)) {
        error = "--size needs WIDTHxHEIGHT, at least 320x240, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--screen") {
      if (!value(cl.screen)) return std::nullopt;
      if (!ScreenDriver::IsKnown(cl.screen)) {
        // Joins the known names with commas for the message; the empty string test leaves the
        // comma out before the first one.
        std::string names;
        for (const auto& n : ScreenDriver::Names()) names += (names.empty() ? "" : ", ") + n;
        error = "--screen needs one of " + names + ", got \"" + cl.screen + "\"";
        return std::nullopt;
      }
    } else if (a == "--verbose") {
      cl.verbose = true;
    } else if (a == "--dev") {
      cl.dev = true;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, cl.frames) || cl.frames < 1) {
        error = "--frames needs a count of 1 or more, got \"" + v + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  // Only the default mode gives way to --headless, so "--headless --screenshot F.png" stays a
  // screenshot run in either order.
  if (cl.mode == CommandLine::Mode::Play && headless) cl.mode = CommandLine::Mode::Headless;
  if (!cl.screen.empty() && cl.mode != CommandLine::Mode::Screenshot) {
    error = "--screen goes with --screenshot F.png";
    return std::nullopt;
  }
  // The bot also plays in a screenshot run, so a picture can show a race in progress, and
  // in a window it is recorded (a window's varying frame times in a replay).
  if (cl.autoplay && cl.mode != CommandLine::Mode::Headless && cl.mode != CommandLine::Mode::Screenshot &&
      cl.recordPath.empty()) {
    error = "--autoplay runs only with --headless, --screenshot or --record";
    return std::nullopt;
  }
  // Fields without an unset state are compared with a fresh CommandLine. An option repeated with
  // its default value, such as "--matches 1", therefore passes. A new option that a replay must
  // not take needs its own test in this condition.
  const CommandLine defaults;
  if (!cl.replayFile.empty() &&
      (cl.mode == CommandLine::Mode::Screenshot || cl.autoplay || !cl.recordPath.empty() || !cl.playFile.empty() ||
       !cl.levelsDir.empty() || cl.level || cl.seed || !cl.dataDir.empty() || cl.maxSeconds >= 0 || cl.noWater ||
       cl.dev || !cl.reportPath.empty() || cl.matches != defaults.matches || cl.bot != defaults.bot ||
       cl.matchSeconds != defaults.matchSeconds)) {
    error = "replay FILE takes only --headless, --size, --font and --verbose: the file holds the rest";
    return std::nullopt;
  }
  // A replay combined with --record has been refused above, so this rule only has to deal with
  // screenshots and levels from elsewhere.
  if (!cl.recordPath.empty() && (cl.mode == CommandLine::Mode::Screenshot || !cl.playFile.empty() ||
                                 !cl.levelsDir.empty())) {
    error = "--record records a game of the shipped levels, in a window or headless";
    return std::nullopt;
  }
  if (!cl.reportPath.empty() && !cl.autoplay) {
    error = "--report needs --autoplay: the report describes the bot's matches";
    return std::nullopt;
  }
  return cl;
}

}  // namespace Client
