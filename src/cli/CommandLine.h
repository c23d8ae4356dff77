#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Client {

// What the player or a tool asked for on the command line.
struct CommandLine {
  enum class Mode { Play, Headless, Screenshot, SaveShow, LevelsCheck, Balance, Stats, Help, Version };
  Mode mode = Mode::Play;
  bool autoplay = false;
  std::optional<int> level;        // --level N: start at this level position
  int matches = 1;                 // --matches K (autoplay)
  std::optional<unsigned long long> seed;
  float maxSeconds = -1;           // --max-seconds T
  std::string dataDir;             // --data-dir DIR
  std::string screenshotPath;      // --screenshot F.png
  int frames = 120;                // --frames N
  std::string fontPath;            // --font FILE.ttf
  int windowWidth = 1280;          // --size WxH: the window's size
  int windowHeight = 720;
  bool verbose = false;            // --verbose: the log on stderr too, not only in the log file
  bool dev = false;                // --dev: the development shortcut keys work
  std::string reportPath;          // --report FILE: one JSON line per match is appended (autoplay)
  bool noWater = false;            // --no-water: the water stays at its start height
  std::string bot = "expert";      // --bot NAME: the autoplay bot (see AutoplayBot::kBotNames)
  std::string screen;              // --screen NAME: a screenshot of that screen (ScreenDriver)
  std::string levelsDir;           // --levels DIR: levels and their LevelGroupConfig.json from DIR
  std::string playFile;            // play FILE.json: that level alone, checked first
  std::string replayFile;          // replay FILE: play a recorded run (or an input script) back
  std::string recordPath;          // --record FILE: write the run as a replay
  float matchSeconds = 300;        // --match-seconds T: a headless match ends as a loss after T
  std::vector<std::string> rest;   // arguments of "save show" / "levels check" / "balance" / "stats"
};

// Parses argv; on failure returns nullopt and fills `error` with one line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// The usage text printed for --help and after a wrong option.
const char* UsageText();

}  // namespace Client
