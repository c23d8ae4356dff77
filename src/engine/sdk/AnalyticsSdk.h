#pragma once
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

// Local stand-in for an analytics service: events are buffered and "sent" as JSON lines to
// "analytics.log" in the data directory. The object keeps itself alive across scene loads
// and a later copy of it removes itself.
class AnalyticsSdk : public Cloneable<AnalyticsSdk>, public IAnalyticsReporter {
 public:
  void Awake() override;
  void OnDestroy() override;
  void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
  void SendBufferedEvents() override;

  // Events sent so far in this process, one JSON object per line (tests, tools).
  const std::vector<std::string>& SentEvents() const { return sent_; }
  size_t BufferedCount() const { return buffer_.size(); }
  static AnalyticsSdk* Instance();

 private:
  std::vector<std::string> buffer_;
  std::vector<std::string> sent_;
};

// Local stand-in for an attribution service: a persistent object that logs its start.
class AttributionSdk : public Cloneable<AttributionSdk> {
 public:
  void Awake() override;
};

}  // namespace engine
