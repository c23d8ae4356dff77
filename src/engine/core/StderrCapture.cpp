#include "engine/core/StderrCapture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::atomic<int>& ActiveCaptures() {
  static std::atomic<int> count{0};
  return count;
}

// A copy of the process's first stderr, made before any capture and never closed, so a
// writer on another thread cannot hit a descriptor a capture has just closed or reused.
int TerminalFd() {
  static const int fd = dup(STDERR_FILENO);
  return fd;
}

}  // namespace

void StderrCapture::WriteToTerminal(std::string_view text) {
  if (ActiveCaptures().load(std::memory_order_acquire) == 0 || TerminalFd() < 0) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    return;
  }
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(TerminalFd(), text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

StderrCapture::StderrCapture() {
  TerminalFd();  // the copy is made while stderr is still the terminal
  std::fflush(stderr);
  sink_ = std::tmpfile();
  if (!sink_) return;
  savedFd_ = dup(STDERR_FILENO);
  if (savedFd_ < 0 || dup2(fileno(sink_), STDERR_FILENO) < 0) {
    if (savedFd_ >= 0) close(savedFd_);
    savedFd_ = -1;
    std::fclose(sink_);
    sink_ = nullptr;
    return;
  }
  ActiveCaptures().fetch_add(1, std::memory_order_release);
}

StderrCapture::~StderrCapture() { Release(); }

std::string StderrCapture::Release() {
  if (!sink_) return {};
  std::fflush(stderr);
  dup2(savedFd_, STDERR_FILENO);
  close(savedFd_);
  savedFd_ = -1;
  ActiveCaptures().fetch_sub(1, std::memory_order_release);
  std::string text;
  std::rewind(sink_);
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink_)) > 0;) text.append(buffer, n);
  std::fclose(sink_);
  sink_ = nullptr;
  return text;
}

void StderrCapture::ReleaseIntoLog(std::string_view prefix) { LogLines(prefix, Release()); }

void StderrCapture::LogLines(std::string_view prefix, std::string_view text) {
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    if (end > start) Log::Info("{}: {}", prefix, text.substr(start, end - start));
  }
}

}  // namespace engine
