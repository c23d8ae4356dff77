#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

// A parameter value of an analytics event.
using AnalyticsValue = std::variant<int, float, std::string>;
// Parameters in the order they were added.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// What the game needs of an analytics service.
class IAnalyticsReporter {
 public:
  virtual ~IAnalyticsReporter() = default;
  virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual void SendBufferedEvents() = 0;
};

// Local stand-in for an analytics service. Every event is written when it is reported, as
// one JSON line appended to "analytics.log" in the data directory:
//   {"event":"level_start","ts":"2026-12-25T01:02:03.456Z","session":"9f2c...","params":{...}}
// with the wall-clock time in UTC and an id drawn once per process (not from the game's
// random generator, so seeded runs stay repeatable). Lines are flushed as they are written
// and the file is closed when the service goes, so a run that stops loses nothing. When the
// file cannot be opened or written, one error line says so and the events are still kept in
// memory (SentEvents). The object keeps itself alive across scene loads and a later copy of it
// removes itself.
class AnalyticsSdk : public Cloneable<AnalyticsSdk>, public IAnalyticsReporter {
 public:
  static constexpr const char* kFileName = "analytics.log";

  AnalyticsSdk();
  AnalyticsSdk(const AnalyticsSdk& other);
  AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;
  ~AnalyticsSdk() override;

  void Awake() override;
  void OnDestroy() override;
  void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
  // Everything is written already; this makes sure it reached the file.
  void SendBufferedEvents() override;

  // Events written so far in this process, one JSON object per line (tests, tools).
  const std::vector<std::string>& SentEvents() const { return sent_; }
  // This process's session id (16 hexadecimal digits).
  const std::string& SessionId() const { return sessionId_; }
  // The file the events go to (empty before the first event, or without a data directory).
  const std::string& FilePath() const { return path_; }
  static AnalyticsSdk* Instance();

 private:
  bool OpenFile();
  void Write(const std::string& line);
  void Close();
  void ReportWriteError(const std::string& reason);

  std::string sessionId_;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool triedOpen_ = false;
  bool writeErrorReported_ = false;
  std::vector<std::string> sent_;
};

// Local stand-in for an attribution service: a persistent object that logs its start.
class AttributionSdk : public Cloneable<AttributionSdk> {
 public:
  void Awake() override;
};

}  // namespace engine
