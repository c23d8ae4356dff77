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

 private:
  int savedFd_ = -1;
  std::FILE* sink_ = nullptr;
};

}  // namespace engine
