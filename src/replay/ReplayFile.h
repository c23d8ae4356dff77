#pragma once
// A replay: what a run of the game started from (seed, level, game version, the save, the
// window size) and the input of each frame, with the outcome the run reached. The same
// format, written by hand, is an input script (taps on named widgets, key and stick spans,
// waits for a widget). docs/replays.md describes the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace Client {

// The first line of the file.
struct ReplayHeader {
  static constexpr int kFormat = 1;
  int format = kFormat;
  std::string version;          // the game version that recorded it
  unsigned long long seed = 0;  // the run's seed (engine::Random and everything seeded from it)
  int level = 0;                // the level position the run started at
  std::string contentFingerprint;  // of the levels and config files when recorded ("" in a script)
  glm::ivec2 screen{1280, 720};   // the drawable size at the first frame
  float pixelScale = 1;
  bool dev = false;             // the development shortcut keys worked
  bool noWater = false;         // the water stood still
  std::string save;             // the save file's bytes at the start ("" = no save)
};

// The screen as the simulation saw it (drawable pixels).
struct ReplayScreen {
  glm::ivec2 size{1280, 720};
  float pixelScale = 1;
  bool operator==(const ReplayScreen&) const = default;
};

// One line of input. A recording gives every line an absolute frame; a script may give a
// wait after the previous line instead, and may tap or wait for a named widget.
struct ReplayLine {
  int lineNumber = 0;                 // in the file, for messages
  std::int64_t frame = 0;             // absolute frame (from 1), or frames after the previous line
  bool relative = false;
  std::optional<float> dt;            // the frame time from this frame on
  std::optional<ReplayScreen> screen; // the screen from this frame on
  std::vector<engine::InputEvent> events;
  // The scripted joystick direction from this frame on: set, or cleared (nullopt inside).
  std::optional<std::optional<glm::vec2>> steer;
  std::string tap;                    // script: tap the shown widget of this name
  std::string waitFor;                // script: wait until a widget of this name is shown
  std::string waitText;               // ... showing this text (in a label on it or inside it)
  bool waitGone = false;              // ... or until none of this name is shown any more
  int holdFrames = 0;                 // script: the keys pressed or the stick given are let go after this many frames
};

// One runner at a moment of the run.
struct ReplayRunner {
  glm::vec3 position{0};
  int blocks = 0;
  bool out = false;  // drowned
  bool operator==(const ReplayRunner&) const = default;
};

// How one match of the run ended.
struct ReplayMatch {
  std::string level;
  std::int64_t startFrame = 0;    // the frame its level was first played
  std::int64_t decidedFrame = 0;  // the frame the race was decided (0: never)
  std::string result;             // "win", "lose", or "unfinished"
  std::vector<ReplayRunner> runners;  // at the decision (or the run's end): the player first
  bool operator==(const ReplayMatch&) const = default;
};

// What the run reached: its matches and where every runner stood at its last frame.
struct ReplayOutcome {
  std::vector<ReplayMatch> matches;
  std::int64_t frames = 0;
  std::vector<ReplayRunner> finalRunners;
  bool operator==(const ReplayOutcome&) const = default;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayLine> lines;     // in frame order
  std::optional<ReplayOutcome> outcome;  // absent in a script or a file cut short
  bool script = false;               // some line uses a script-only form
};

// Limits on outside files: a bigger file, a longer run or a fuller frame is refused.
inline constexpr std::size_t kMaxReplayBytes = 256u * 1024 * 1024;
inline constexpr std::int64_t kMaxReplayFrames = 60ll * 60 * 60 * 24;  // a day at 60 frames a second
inline constexpr std::size_t kMaxEventsPerLine = 4096;
inline constexpr std::size_t kMaxSaveBytes = 4u * 1024 * 1024;

// Parses a whole file. On failure returns nullopt with one message naming the line.
std::optional<Replay> ParseReplay(const std::string& text, std::string& error);
// Reads and parses a file (size checked before reading).
std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error);

// Writing: one line each, with a line break.
std::string HeaderLine(const ReplayHeader& header);
std::string FrameLine(const ReplayLine& line);
std::string OutcomeLines(const ReplayOutcome& outcome);

// A float written so that reading it back gives the same bits.
std::string ExactFloat(float value);

// One line per difference between a recorded and a replayed outcome (empty: the same).
std::vector<std::string> CompareOutcomes(const ReplayOutcome& recorded, const ReplayOutcome& replayed);
// "Level01 win at frame 1234 (20.6 s)" lines and the final positions, for the terminal.
std::string DescribeOutcome(const ReplayOutcome& outcome);

std::string Base64Encode(const std::string& bytes);
std::optional<std::string> Base64Decode(const std::string& text);

}  // namespace Client
