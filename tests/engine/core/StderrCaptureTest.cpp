#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/StderrCapture.h"

namespace {

// The identity of what file descriptor 2 points at.
std::pair<dev_t, ino_t> StderrTarget() {
  struct stat st {};
  EXPECT_EQ(fstat(STDERR_FILENO, &st), 0);
  return {st.st_dev, st.st_ino};
}

TEST(StderrCaptureTest, CatchesLowLevelAndBufferedWritesAndPutsStderrBack) {
  const auto before = StderrTarget();
  engine::StderrCapture capture;
  EXPECT_NE(StderrTarget(), before) << "stderr points elsewhere while caught";
  const char raw[] = "ALSA lib pcm.c: Unknown PCM default\n";
  ASSERT_EQ(write(STDERR_FILENO, raw, sizeof raw - 1), static_cast<ssize_t>(sizeof raw - 1));
  std::fprintf(stderr, "error: %s\n", "no runtime folder");
  EXPECT_EQ(capture.Release(), std::string(raw) + "error: no runtime folder\n");
  EXPECT_EQ(StderrTarget(), before) << "stderr is the terminal (or file) it was before";
  EXPECT_EQ(capture.Release(), "") << "a second release has nothing left and changes nothing";
  EXPECT_EQ(StderrTarget(), before);
}

TEST(StderrCaptureTest, GoingOutOfScopePutsStderrBack) {
  const auto before = StderrTarget();
  {
    engine::StderrCapture capture;
    std::fputs("dropped\n", stderr);
  }
  EXPECT_EQ(StderrTarget(), before);
}

// A capture (the sound device probing on its own thread) catches the libraries' chatter only:
// the game's own log lines still reach the terminal and do not come back as driver lines.
TEST(StderrCaptureTest, TheLogsOwnLinesAreNotCaught) {
  engine::Log::SetQuiet(false);
  engine::Log::SetInfoOnStderr(true);
  engine::StderrCapture capture;
  std::fputs("ALSA lib pcm.c: Unknown PCM default\n", stderr);
  engine::Log::Info("Services| analytics");
  engine::Log::Error("a broken level file");
  const std::string caught = capture.Release();
  EXPECT_EQ(caught, "ALSA lib pcm.c: Unknown PCM default\n");
}

}  // namespace
