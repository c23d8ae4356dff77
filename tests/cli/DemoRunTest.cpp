#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The game without a display plays a demo match in a folder of its own; stopped mid-match,
// it keeps only the analytics log there, says where, and the log ends with the abandon.
TEST(CliDemoRunTest, TheDemoKeepsItsAnalyticsLogAndSaysWhere) {
  if (!fs::exists("floodtower")) GTEST_SKIP() << "the game binary is not built";
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./floodtower --max-seconds 2 2>&1 >/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  ASSERT_EQ(::pclose(pipe), 0) << output;

  const std::string marker = "the demo's analytics events are in ";
  const size_t at = output.find(marker);
  ASSERT_NE(at, std::string::npos) << output;
  const size_t start = at + marker.size();
  const fs::path log = output.substr(start, output.find(' ', start) - start);
  ASSERT_TRUE(fs::exists(log)) << log;
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  EXPECT_NE(last.find(R"("event":"level_abandon")"), std::string::npos) << "the match cut short is abandoned: " << last;
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(log.parent_path())) ++entries;
  EXPECT_EQ(entries, 1) << "only the analytics log stays in the demo's folder";
  fs::remove_all(log.parent_path());
}

}  // namespace
