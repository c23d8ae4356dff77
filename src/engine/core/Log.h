#pragma once
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

// Information and error lines, written to stderr and, once a file is set, to the log file.
// Listeners see every line (tests capture lines through them).
class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view line);
  static void Error(std::string_view line);
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) { Info(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) { Error(std::string_view(fmt::format(f, std::forward<A>(a)...))); }

  // Appends lines to `path` from now on; an empty path closes the file. False when it cannot be opened.
  static bool SetFile(const std::string& path);
  // Silences stderr (the file and listeners still get every line).
  static void SetQuiet(bool quiet);
  // Whether information lines go to stderr too (on by default); errors always do unless quiet.
  static void SetInfoOnStderr(bool on);
  // Returns an id for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
};

// Collects the lines logged during its lifetime (for tests and tools).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }
  int Count(std::string_view line) const;
  bool Contains(std::string_view fragment) const;

 private:
  std::vector<std::string> lines_;
  int id_;
};

}  // namespace engine
