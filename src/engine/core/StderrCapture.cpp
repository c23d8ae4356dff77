#include "engine/core/StderrCapture.h"

#include <unistd.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  sink_ = std::tmpfile();
  if (!sink_) return;
  savedFd_ = dup(STDERR_FILENO);
  if (savedFd_ < 0 || dup2(fileno(sink_), STDERR_FILENO) < 0) {
    if (savedFd_ >= 0) close(savedFd_);
    savedFd_ = -1;
    std::fclose(sink_);
    sink_ = nullptr;
  }
}

StderrCapture::~StderrCapture() { Release(); }

std::string StderrCapture::Release() {
  if (!sink_) return {};
  std::fflush(stderr);
  dup2(savedFd_, STDERR_FILENO);
  close(savedFd_);
  savedFd_ = -1;
  std::string text;
  std::rewind(sink_);
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink_)) > 0;) text.append(buffer, n);
  std::fclose(sink_);
  sink_ = nullptr;
  return text;
}

void StderrCapture::ReleaseIntoLog(std::string_view prefix) {
  const std::string text = Release();
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    if (end > start) Log::Info("{}: {}", prefix, std::string_view(text).substr(start, end - start));
  }
}

}  // namespace engine
