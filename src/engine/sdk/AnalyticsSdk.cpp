/*
 * Turns reported events into JSON lines, keeps each one in memory and appends it to a log file.
 * ReportEvent builds the line, stores it and hands it to Write, which opens the file on first use.
 * File trouble is not passed back to the caller; it ends in ReportWriteError. Awake registers one
 * object as the process-wide instance, and OnDestroy closes the file and gives that place up.
 */
#include "engine/sdk/AnalyticsSdk.h"

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
AnalyticsSdk* instance = nullptr;

// A float is written as its shortest text (2.967, not 2.9670000076293945).
nlohmann::ordered_json ToJson(const AnalyticsValue& v) {
  // Widening the float directly would expose its binary rounding, so the shortest text is parsed
  // back as a double, which JSON then prints just as short.
  if (const float* f = std::get_if<float>(&v)) return std::strtod(fmt::format("{}", *f).c_str(), nullptr);
  return std::visit([](const auto& x) { return nlohmann::ordered_json(x); }, v);
}

std::string NewSessionId() {
  std::random_device device;
  const unsigned long long high = device(), low = device();
  return fmt::format("{:08x}{:08x}", static_cast<unsigned>(high), static_cast<unsigned>(low));
}

// The wall-clock time in UTC with milliseconds: "2026-12-25T01:02:03.456Z".
std::string UtcTimestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps only the part below one second, which strftime cannot print; 7 ms is
  // padded to "007" below, so timestamps keep a fixed width.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return fmt::format("{}.{:03}Z", text, static_cast<int>(ms));
}

}  // namespace

AnalyticsSdk::AnalyticsSdk() : sessionId_(NewSessionId()) {}

// A copy (Instantiate) is a service of its own: a new session, its own file handle.
AnalyticsSdk::AnalyticsSdk(const AnalyticsSdk& other) : Cloneable<AnalyticsSdk>(other), sessionId_(NewSessionId()) {}

AnalyticsSdk::~AnalyticsSdk() { Close(); }

AnalyticsSdk* AnalyticsSdk::Instance() { return instance; }

void AnalyticsSdk::Awake() {
  if (instance && instance != this) {
    GameObject::Destroy(gameObject());  // one service per process
    return;
  }
  instance = this;
  GameObject::DontDestroyOnLoad(gameObject());
}

void AnalyticsSdk::OnDestroy() {
  Close();
  // A duplicate removed by Awake also gets here, and must not unregister the object that holds the
  // place.
  if (instance == this) instance = nullptr;
}

void AnalyticsSdk::ReportEvent(const std::string& name, const AnalyticsParams& params) {
  nlohmann::ordered_json line;
  line["event"] = name;
  line["ts"] = UtcTimestamp();
  line["session"] = sessionId_;
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params) p[key] = ToJson(value);
  line["params"] = p;
  // Stored before writing, so the event stays in memory even when the write fails.
  sent_.push_back(line.dump());
  Write(sent_.back());
}

void AnalyticsSdk::SendBufferedEvents() {
  if (file_ && std::fflush(file_) != 0) ReportWriteError(std::strerror(errno));
}

bool AnalyticsSdk::OpenFile() {
  if (file_) return true;
  // Opening is tried once per object. After a failure, or after Close, later events skip the file
  // and stay in memory.
  if (triedOpen_) return false;
  triedOpen_ = true;
  const std::string dir = DataDirectory::Path();
  if (dir.empty()) {
    ReportWriteError("there is no data folder");
    return false;
  }
  path_ = dir + kFileName;
  file_ = std::fopen(path_.c_str(), "a");
  if (!file_) {
    ReportWriteError(std::strerror(errno));
    return false;
  }
  std::setvbuf(file_, nullptr, _IOLBF, 4096);  // each event reaches the file with its line
  return true;
}

void AnalyticsSdk::Write(const std::string& line) {
  if (!OpenFile()) return;
  // The chain stops at the first failing call, so errno still describes that failure.
  if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0)
    ReportWriteError(std::strerror(errno));
}

void AnalyticsSdk::Close() {
  if (!file_) return;
  if (std::fclose(file_) != 0) ReportWriteError(std::strerror(errno));
  // Clearing the handle lets both OnDestroy and the destructor call Close without closing the file
  // twice.
  file_ = nullptr;
}

void AnalyticsSdk::ReportWriteError(const std::string& reason) {
  if (writeErrorReported_) return;
  writeErrorReported_ = true;
  Log::Error("Analytics| cannot write events to {}: {}; they are kept in memory only",
             path_.empty() ? std::string(kFileName) : path_, reason);
}

void AttributionSdk::Awake() {
  GameObject::DontDestroyOnLoad(gameObject());
  Log::Info("Attribution| started");
}

}  // namespace engine
