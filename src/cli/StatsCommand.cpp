/*
 * Turns an analytics log, one JSON event per line, into figures per level and per kind of ad.
 * RunStats settles the path and opens the log, SummariseAnalytics feeds each usable line to Count,
 * and the resulting summary goes to either PrintSummary or SummaryToJson. Counting only collects
 * tallies and match lengths; medians and averages are worked out when the summary is rendered, so
 * both output forms rest on the same data.
 */
#include "cli/StatsCommand.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <numeric>

#include <fmt/format.h>

#include "engine/core/DataDirectory.h"
#include "engine/sdk/AnalyticsSdk.h"

namespace Client {
namespace {

using Json = nlohmann::ordered_json;

// Groups events by level name, else by number, else under "?". A level 7 without a name becomes
// "#7", a separate row from the same level logged with its name.
std::string LevelKey(const Json& params) {
  if (params.contains("levelName") && params["levelName"].is_string()) return params["levelName"].get<std::string>();
  if (params.contains("level") && params["level"].is_number_integer())
    return fmt::format("#{}", params["level"].get<int>());
  return "?";
}

// The contains() test has to come first: operator[] on a const Json must not be given a missing
// key. A value of another type also yields the fallback.
double NumberOr(const Json& params, const char* key, double fallback) {
  return params.contains(key) && params[key].is_number() ? params[key].get<double>() : fallback;
}

std::string StringOr(const Json& params, const char* key) {
  return params.contains(key) && params[key].is_string() ? params[key].get<std::string>() : std::string();
}

// Indexing the maps creates an entry on first use, so a finish whose start is not in the log still
// gets its level a row. Event names not listed here change no tally.
void Count(AnalyticsSummary& s, const std::string& event, const std::string& session, const Json& params) {
  if (event == "level_start") {
    ++s.levels[LevelKey(params)].starts;
    // Only a level_start adds to this map, so a session that started no match has no entry from
    // here.
    ++s.matchesBySession[session];
  } else if (event == "level_finish") {
    AnalyticsSummary::Level& level = s.levels[LevelKey(params)];
    ++level.finishes;
    if (StringOr(params, "result") == "win") ++level.wins;
    // Prefers "length", then "time", then 0. One value is pushed per finish, so a finish with
    // neither number still weighs on the median as 0.
    level.lengths.push_back(NumberOr(params, "length", NumberOr(params, "time", 0)));
  } else if (event == "level_abandon") {
    ++s.levels[LevelKey(params)].abandons;
  } else if (event == "ad_show") {
    ++s.ads[StringOr(params, "kind")].shown;
  } else if (event == "ad_close") {
    AnalyticsSummary::Ads& ads = s.ads[StringOr(params, "kind")];
    const std::string outcome = StringOr(params, "outcome");
    if (outcome == "completed") ++ads.completed;
    if (outcome == "skipped") ++ads.skipped;
    if (outcome == "failed") ++ads.failed;
  }
}

// Takes a fraction: 0.756 prints as 76%.
std::string Percent(double rate) { return fmt::format("{:.0f}%", rate * 100); }

// Lengths are logged in milliseconds' precision; keep the summary to the same.
double Milliseconds(double seconds) { return std::round(seconds * 1000) / 1000; }

}  // namespace

// Sorts a copy, leaving `lengths` in log order. With 30, 10, 20 the middle index is 1 and the
// result 20; with 10, 20, 30, 60 it is the mean of 20 and 30, so 25. No lengths give 0.
double AnalyticsSummary::Level::MedianLength() const {
  if (lengths.empty()) return 0;
  std::vector<double> sorted = lengths;
  std::sort(sorted.begin(), sorted.end());
  const size_t mid = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The cast comes before the division to keep the fraction: 5 starts in 2 sessions give 2.5. No
// sessions give 0 instead of a division by zero.
double AnalyticsSummary::MatchesPerSession() const {
  return sessions() > 0 ? static_cast<double>(TotalStarts()) / sessions() : 0;
}

int AnalyticsSummary::TotalStarts() const {
  return std::accumulate(levels.begin(), levels.end(), 0, [](int n, const auto& l) { return n + l.second.starts; });
}

int AnalyticsSummary::TotalFinishes() const {
  return std::accumulate(levels.begin(), levels.end(), 0, [](int n, const auto& l) { return n + l.second.finishes; });
}

AnalyticsSummary SummariseAnalytics(std::istream& in) {
  AnalyticsSummary s;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines, including a lone carriage return, are passed over without counting as bad.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // The false turns parse exceptions off; malformed text comes back as a discarded value, which
    // the next test counts as a bad line.
    const Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string()) {
      ++s.badLines;
      continue;
    }
    ++s.events;
    // Missing or non-object params become an empty object, so the event still counts and the
    // helpers return their fallbacks.
    const Json params = j.contains("params") && j["params"].is_object() ? j["params"] : Json::object();
    const std::string session = j.contains("session") && j["session"].is_string() ? j["session"].get<std::string>() : "";
    Count(s, j["event"].get<std::string>(), session, params);
  }
  return s;
}

void PrintSummary(const AnalyticsSummary& s, std::ostream& out) {
  out << fmt::format("events: {}", s.events);
  if (s.badLines > 0) out << fmt::format(" ({} unreadable lines skipped)", s.badLines);
  out << '\n';
  out << fmt::format("sessions: {}, matches per session: {:.1f}\n", s.sessions(), s.MatchesPerSession());
  out << fmt::format("matches: {} started, {} finished\n\n", s.TotalStarts(), s.TotalFinishes());
  // The widths must match the row format below. The median length has 14 columns here but 13
  // there, because the row adds an "s".
  out << fmt::format("{:<16} {:>7} {:>9} {:>9} {:>14} {:>13}\n", "level", "starts", "finishes", "win rate",
                     "median length", "abandon rate");
  for (const auto& [name, l] : s.levels)
    out << fmt::format("{:<16} {:>7} {:>9} {:>9} {:>13.1f}s {:>13}\n", name, l.starts, l.finishes,
                       l.finishes ? Percent(l.WinRate()) : "-", l.MedianLength(),
                       l.starts ? Percent(l.AbandonRate()) : "-");
  out << fmt::format("\n{:<16} {:>7} {:>9} {:>9} {:>9}\n", "ads", "shown", "completed", "skipped", "failed");
  // A fixed list, so both rows appear even when the log holds no ads; other kinds are tallied but
  // not printed. The lookup uses find() because the summary is const.
  for (const char* kind : {"interstitial", "rewarded"}) {
    const auto it = s.ads.find(kind);
    const AnalyticsSummary::Ads a = it == s.ads.end() ? AnalyticsSummary::Ads{} : it->second;
    out << fmt::format("{:<16} {:>7} {:>9} {:>9} {:>9}\n", kind, a.shown, a.completed, a.skipped, a.failed);
  }
}

// Rates stay plain numbers here, where the table prints percentages or "-".
Json SummaryToJson(const AnalyticsSummary& s) {
  Json j;
  j["events"] = s.events;
  j["badLines"] = s.badLines;
  j["sessions"] = s.sessions();
  j["matchesPerSession"] = s.MatchesPerSession();
  j["matchesBySession"] = s.matchesBySession;
  // Starts as an object so that a log without levels gives {} and not null.
  Json levels = Json::object();
  for (const auto& [name, l] : s.levels)
    levels[name] = Json{{"starts", l.starts},           {"finishes", l.finishes},
                        {"wins", l.wins},               {"winRate", l.WinRate()},
                        {"medianLength", Milliseconds(l.MedianLength())}, {"abandons", l.abandons},
                        {"abandonRate", l.AbandonRate()}};
  j["levels"] = levels;
  Json ads = Json::object();
  for (const char* kind : {"interstitial", "rewarded"}) {
    const auto it = s.ads.find(kind);
    const AnalyticsSummary::Ads a = it == s.ads.end() ? AnalyticsSummary::Ads{} : it->second;
    ads[kind] = Json{{"shown", a.shown}, {"completed", a.completed}, {"skipped", a.skipped}, {"failed", a.failed}};
  }
  j["ads"] = ads;
  return j;
}

// The option and the file may come in either order. A lone "-" is refused as an unknown option,
// and a second file is an error.
int RunStats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  std::string path;
  for (const std::string& a : args) {
    if (a == "--json") {
      json = true;
    } else if (!a.empty() && a[0] == '-') {
      err << "floodtower stats: unknown option " << a << "\n";
      return 2;
    } else if (path.empty()) {
      path = a;
    } else {
      err << "floodtower stats: one log file at most (got " << path << " and " << a << ")\n";
      return 2;
    }
  }
  if (path.empty()) {
    const std::string dir = engine::DataDirectory::Path();
    if (dir.empty()) {
      err << "floodtower stats: no data folder to find the analytics log in; name the file\n";
      return 2;
    }
    // The two parts are joined as they are, so any separator must already be in one of them.
    path = dir + engine::AnalyticsSdk::kFileName;
  }
  std::ifstream in(path);
  if (!in) {
    err << "floodtower stats: cannot read " << path << "\n";
    return 2;
  }
  // Bad lines do not affect the exit code: once the log opens, the result is 0.
  const AnalyticsSummary summary = SummariseAnalytics(in);
  if (json) {
    out << SummaryToJson(summary).dump(2) << "\n";
  } else {
    // The path heads only the text form, which keeps the --json output a single parseable
    // document.
    out << path << "\n";
    PrintSummary(summary, out);
  }
  return 0;
}

int RunStats(const std::vector<std::string>& args) { return RunStats(args, std::cout, std::cerr); }

}  // namespace Client
