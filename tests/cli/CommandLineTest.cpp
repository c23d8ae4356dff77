/*
 * Feeds argument lists to ParseCommandLine and checks the parsed result or the reason for refusal;
 * no game is started. A good list gives a value that tests true, and the fields are read only
 * after that is asserted. A bad one gives an empty result and fills the error string. The tests go
 * from accepted options and commands, with their defaults, to a table of refused input.
 */
#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace {

using Client::CommandLine;
using Client::ParseCommandLine;

TEST(CliCommandLineTest, OptionsAndCommandsParse) {
  std::string error;
  // The list holds only the arguments, without the program name that argv would start with.
  auto cl = ParseCommandLine({"--headless", "--autoplay", "--level", "3", "--matches", "2", "--seed", "9",
                              "--max-seconds", "1.5", "--data-dir", "/tmp/x"},
                             error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->mode, CommandLine::Mode::Headless);
  EXPECT_TRUE(cl->autoplay);
  EXPECT_EQ(cl->level, 3);
  EXPECT_EQ(cl->matches, 2);
  EXPECT_EQ(cl->seed, 9u);
  EXPECT_FLOAT_EQ(cl->maxSeconds, 1.5f);
  EXPECT_EQ(cl->dataDir, "/tmp/x");

  // "save show" is a command of two words; what follows it, less the data directory, is left in
  // rest for the command itself.
  cl = ParseCommandLine({"--data-dir", "/d", "save", "show", "file.bin"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->mode, CommandLine::Mode::SaveShow) << "the data directory may come before a command";
  EXPECT_EQ(cl->dataDir, "/d");
  EXPECT_EQ(cl->rest, std::vector<std::string>{"file.bin"});

  cl = ParseCommandLine({"save", "show", "--data-dir", "/e"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->mode, CommandLine::Mode::SaveShow) << "the data directory may come after a command too";
  EXPECT_EQ(cl->dataDir, "/e");
  EXPECT_TRUE(cl->rest.empty());

  // Only --data-dir and its value are taken out from behind the command. --json is no global
  // option here and must reach the command untouched.
  cl = ParseCommandLine({"stats", "--data-dir", "/f", "--json"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->dataDir, "/f");
  EXPECT_EQ(cl->rest, std::vector<std::string>{"--json"});

  cl = ParseCommandLine({"levels", "check"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->mode, CommandLine::Mode::LevelsCheck);
  EXPECT_TRUE(cl->rest.empty());
}

TEST(CliCommandLineTest, WindowSizeVerboseAndDevShortcuts) {
  std::string error;
  // The size is width before height, so 720x1280 is a portrait window.
  auto cl = ParseCommandLine({"--screenshot", "a.png", "--size", "720x1280", "--verbose", "--dev"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->mode, CommandLine::Mode::Screenshot);
  EXPECT_EQ(cl->windowWidth, 720);
  EXPECT_EQ(cl->windowHeight, 1280);
  EXPECT_TRUE(cl->verbose);
  EXPECT_TRUE(cl->dev);
  // The seed is optional, so "not given" can be told apart from a given seed of 0.
  EXPECT_FALSE(cl->seed) << "no seed given: the run picks its own fixed one";
  cl = ParseCommandLine({"--screenshot", "a.png", "--screen", "pause"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->screen, "pause");

  // An empty list is valid and shows the defaults that a start without arguments gets.
  cl = ParseCommandLine({}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->windowWidth, 1280);
  EXPECT_EQ(cl->windowHeight, 720);
  EXPECT_FALSE(cl->verbose) << "the log stays in its file unless asked";
  EXPECT_FALSE(cl->dev) << "the shortcut keys are off in the shipped game";
}

TEST(CliCommandLineTest, TheHeadlessRunsPickTheirBotReportAndWater) {
  std::string error;
  // --report is accepted here because --autoplay is given; the table of refused input has the same
  // option without it.
  auto cl = ParseCommandLine({"--headless", "--autoplay", "--bot", "idle", "--report", "r.jsonl", "--no-water"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->bot, "idle");
  EXPECT_EQ(cl->reportPath, "r.jsonl");
  EXPECT_TRUE(cl->noWater);
  cl = ParseCommandLine({"--headless", "--autoplay"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->bot, "expert") << "today's bot unless told";
  EXPECT_TRUE(cl->reportPath.empty());
  EXPECT_FALSE(cl->noWater) << "the water rises unless told";
}

TEST(CliCommandLineTest, ReplayAndRecordTakeTheirFiles) {
  std::string error;
  // The file may stand before --headless: the option sets the mode, and the file name is kept
  // apart from it.
  auto cl = ParseCommandLine({"replay", "r.jsonl", "--headless"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->replayFile, "r.jsonl");
  EXPECT_EQ(cl->mode, CommandLine::Mode::Headless);
  // --autoplay alone is refused, but --record makes it valid without --headless, and the mode
  // stays Play.
  cl = ParseCommandLine({"--autoplay", "--record", "w.jsonl", "--seed", "4"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->recordPath, "w.jsonl");
  EXPECT_EQ(cl->mode, CommandLine::Mode::Play) << "the bot plays in a window while it is recorded";
}

TEST(CliCommandLineTest, BadInputIsRefusedWithAReason) {
  // Each row pairs arguments with a part of the expected message, so the rest of the wording may
  // change freely. Some rows differ from valid input in one point: "replay --headless" must not
  // take the option for the file name, "1280x720x2" has text left over after a good size, and
  // "100x100" has the right form but is still refused. The replay rows show that it takes no seed,
  // bot, data directory, time limit or water option beside its file.
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  } cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--level"}, "needs a value"},
      {{"--level", "-1"}, "--level needs"},
      {{"--matches", "0"}, "--matches needs"},
      {{"--seed", "abc"}, "--seed needs"},
      {{"--max-seconds", "soon"}, "--max-seconds needs"},
      {{"--frames", "x"}, "--frames needs"},
      {{"--autoplay"}, "--autoplay runs only with --headless, --screenshot or --record"},
      {{"save", "show", "--data-dir"}, "--data-dir needs a value"},
      {{"replay"}, "replay needs a replay file"},
      {{"replay", "--headless"}, "replay needs a replay file"},
      {{"replay", "r.jsonl", "--seed", "3"}, "replay FILE takes only"},
      {{"replay", "r.jsonl", "--headless", "--autoplay"}, "replay FILE takes only"},
      {{"replay", "r.jsonl", "--data-dir", "d"}, "replay FILE takes only"},
      {{"replay", "r.jsonl", "--headless", "--max-seconds", "3"}, "replay FILE takes only"},
      {{"replay", "r.jsonl", "--no-water"}, "replay FILE takes only"},
      {{"--record"}, "needs a value"},
      {{"--screenshot", "a.png", "--record", "r.jsonl"}, "--record records a game"},
      {{"--size", "1280"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "100x100"}, "--size needs"},
      {{"--size", "1280x720x2"}, "--size needs"},
      {{"--screenshot", "a.png", "--screen", "credits"}, "--screen needs one of start, hats"},
      {{"--screen", "hats"}, "--screen goes with --screenshot"},
      {{"--headless", "--autoplay", "--bot", "lazy"}, "--bot needs one of expert"},
      {{"--headless", "--report", "r.jsonl"}, "--report needs --autoplay"},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so a message from the row before can't satisfy the search.
    std::string error;
    // The first argument labels a failure, so a row needs at least one argument.
    EXPECT_FALSE(ParseCommandLine(c.args, error)) << c.args[0] << " should be refused";
    EXPECT_NE(error.find(c.fragment), std::string::npos) << "message was: " << error;
  }
}

}  // namespace
