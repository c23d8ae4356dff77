#include "engine/sdk/AnalyticsSdk.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
AnalyticsSdk* instance = nullptr;

nlohmann::ordered_json ToJson(const AnalyticsValue& v) {
  return std::visit([](const auto& x) { return nlohmann::ordered_json(x); }, v);
}
}  // namespace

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
  if (instance == this) instance = nullptr;
}

void AnalyticsSdk::ReportEvent(const std::string& name, const AnalyticsParams& params) {
  nlohmann::ordered_json line;
  line["event"] = name;
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params) p[key] = ToJson(value);
  line["params"] = p;
  buffer_.push_back(line.dump());
  if (buffer_.size() >= 32) SendBufferedEvents();
}

void AnalyticsSdk::SendBufferedEvents() {
  if (buffer_.empty()) return;
  const std::string dir = DataDirectory::Path();
  if (!dir.empty()) {
    std::ofstream out(dir + "analytics.log", std::ios::app);
    for (const auto& line : buffer_) out << line << '\n';
  }
  sent_.insert(sent_.end(), buffer_.begin(), buffer_.end());
  buffer_.clear();
}

void AttributionSdk::Awake() {
  GameObject::DontDestroyOnLoad(gameObject());
  Log::Info("Attribution| started");
}

}  // namespace engine
