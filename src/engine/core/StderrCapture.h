#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

// Catches what libraries print on stderr (file descriptor 2) while it lives, so a driver's
// chatter while probing for hardware can go to the log instead of the player's terminal.
// Not for long spans: anything else the process writes to stderr meanwhile is caught too.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts stderr back and returns what was written meanwhile (empty when capture failed).
  std::string Release();
  // Release(), then each line caught as an information line of the log: "<prefix>: <line>".
  void ReleaseIntoLog(std::string_view prefix);
  // Each line of caught text as an information line of the log: "<prefix>: <line>".
  static void LogLines(std::string_view prefix, std::string_view text);

  // Writes text to the stderr the process started with, bypassing any capture that is on
  // (a capture may run on another thread): the log's own terminal lines are not driver
  // chatter and must neither be held back nor come back into the log as such.
  static void WriteToTerminal(std::string_view text);

 private:
  int savedFd_ = -1;
  std::FILE* sink_ = nullptr;
};

}  // namespace engine
