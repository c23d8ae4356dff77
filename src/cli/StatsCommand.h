#pragma once
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Client {

// What an analytics log says, summed up for a publisher.
struct AnalyticsSummary {
  struct Level {
    int starts = 0;
    int finishes = 0;
    int wins = 0;
    int abandons = 0;
    std::vector<double> lengths;  // seconds of each finished match
    double WinRate() const { return finishes > 0 ? static_cast<double>(wins) / finishes : 0; }
    double AbandonRate() const { return starts > 0 ? static_cast<double>(abandons) / starts : 0; }
    double MedianLength() const;
  };
  struct Ads {
    int shown = 0;
    int completed = 0;
    int skipped = 0;
    int failed = 0;
  };

  int events = 0;
  int badLines = 0;  // lines that are not an event (cut off, not JSON): counted, not fatal
  std::map<std::string, int> matchesBySession;  // level starts per session id
  std::map<std::string, Level> levels;          // by level name ("#N" when the name is missing)
  std::map<std::string, Ads> ads;               // by kind: "interstitial", "rewarded"

  int sessions() const { return static_cast<int>(matchesBySession.size()); }
  double MatchesPerSession() const;
  int TotalStarts() const;
  int TotalFinishes() const;
};

// Reads an analytics log (one JSON event per line) into a summary.
AnalyticsSummary SummariseAnalytics(std::istream& in);
// The summary as a table for people, and as JSON.
void PrintSummary(const AnalyticsSummary& summary, std::ostream& out);
nlohmann::ordered_json SummaryToJson(const AnalyticsSummary& summary);

// `floodtower stats [FILE] [--json]`: summarises FILE, by default the analytics log in the
// data directory. Returns 0, or 2 with a one-line reason on `err`.
int RunStats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunStats(const std::vector<std::string>& args);

}  // namespace Client
