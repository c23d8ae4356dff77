/*
 * Delivers each line to the terminal, the log file and the listeners, in that order. All of them
 * hang on one shared LogState, and Write holds its mutex for the whole delivery, so lines from
 * different threads reach them one after another. LogCapture is a listener that registers in its
 * constructor and leaves in its destructor.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "engine/core/StderrCapture.h"

namespace engine {
namespace {

// Lines may come from several threads (a window or the sound coming up on threads of their
// own, glyphs rendered ahead of a frame); a listener may log in turn, hence recursive.
struct LogState {
  std::recursive_mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  bool infoOnStderr = true;
  int nextId = 1;
  std::map<int, Log::Listener> listeners;
  ~LogState() {
    if (file) std::fclose(file);
  }
};

LogState& State() {
  static LogState s;
  return s;
}

void Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
  const char* prefix = level == LogLevel::Error ? "error: " : "";
  if (!s.quiet && (level == LogLevel::Error || s.infoOnStderr))
    StderrCapture::WriteToTerminal(fmt::format("{}{}\n", prefix, line));
  if (s.file) {
    fmt::print(s.file, "{}{}\n", prefix, line);
    // Flushed per line so that the file is up to date even if the process ends abruptly.
    std::fflush(s.file);
  }
  // Copy so that a listener may remove itself.
  const auto listeners = s.listeners;
  // A listener removed by another during this loop still gets this line; one added during it
  // starts with the next.
  for (const auto& [id, l] : listeners) l(level, line);
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // The old file is closed first, so after a failed open no file is set.
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Log::SetQuiet(bool quiet) { State().quiet = quiet; }
void Log::SetInfoOnStderr(bool on) { State().infoOnStderr = on; }

int Log::AddListener(Listener listener) {
  LogState& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
  const int id = s.nextId++;
  s.listeners[id] = std::move(listener);
  return id;
}

void Log::RemoveListener(int id) {
  LogState& s = State();
  const std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.listeners.erase(id);
}

LogCapture::LogCapture() {
  // The view is copied because its text may not outlive the call. The listener holds `this`, so a
  // LogCapture must stay at one address.
  id_ = Log::AddListener([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::RemoveListener(id_); }

int LogCapture::Count(std::string_view line) const {
  int n = 0;
  for (const auto& l : lines_) n += l == line ? 1 : 0;
  return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
