#include "analytics/AnalyticsSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/LevelPipeline.h"
#include "levels/LevelState.h"
#include "match/GameSession.h"
#include "match/LeaderboardService.h"
#include "levels/LevelGroupConfig.h"
#include "match/MatchEvents.h"
#include "support/SaveTestSupport.h"
#include "support/GameServicesSupport.h"

namespace {

using engine::AnalyticsParams;
using engine::AnalyticsValue;

// Records what the game asks of the analytics service, as calls in order.
struct Call {
  std::string name;  // event name, or "send" for an immediate send
  AnalyticsParams params;
  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& c, std::ostream* os) {
  *os << c.name << " {";
  for (const auto& [key, value] : c.params) {
    *os << key << ": ";
    std::visit([os](const auto& v) { *os << v; }, value);
    *os << "; ";
  }
  *os << "}";
}

// Keeps both kinds of call in one list, so a test can assert that a finish is followed by its
// immediate send, not just that both happened.
class RecordingReporter : public engine::IAnalyticsReporter {
 public:
  void ReportEvent(const std::string& name, const AnalyticsParams& params) override { calls.push_back({name, params}); }
  void SendBufferedEvents() override { calls.push_back({"send", {}}); }
  std::vector<Call> calls;
};

// Stands for the match systems between the strip point and the analytics system: raises the
// events queued for its next run (a start also sets the start time, as the start tap does)
// and counts the match events still present when it runs.
class MatchEventSource : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  int starts = 0;
  std::vector<bool> finishes;
  // Set to false when a test fixes startLevelTime itself and the source must not overwrite it.
  bool setsStartTime = true;
  // Sum over all runs of the match events found before the source raises its own. The strips ran
  // earlier in the frame, so it stays 0 as long as they remove everything.
  int leftOver = 0;
  Client::GameSession* session = nullptr;

  void Run() override {
    leftOver += world->Filter<Client::GameStartEvent>().End().Count() + world->Filter<Client::GameFinishEvent>().End().Count();
    for (const bool isWin : finishes) Client::EcsWorldExtension::LogLevelFinishEvent(*world, isWin);
    finishes.clear();
    for (; starts > 0; --starts) {
      world->Add<Client::GameStartEvent>(world->NewEntity());
      if (setsStartTime) session->startLevelTime = engine::Time::time;
    }
  }
};

// The level list of these tests: two levels, so counter 3 is Level02 on its second pass.
Client::LevelGroupConfig TwoLevels() {
  Client::LevelGroupConfig config;
  config.groups.push_back({"first", "", {"Level01"}});
  config.groups.push_back({"second", "", {"Level02"}});
  return config;
}
// Expected name for a counter that wraps around the two levels: 0, 2 and 4 give Level01, while 1,
// 3 and 7 give Level02.
std::string NameOf(int level) { return level % 2 == 0 ? "Level01" : "Level02"; }
// Passes count from 1 by integer division: 3 / 2 + 1 = 2 and 7 / 2 + 1 = 4.
int PassOf(int level) { return level / 2 + 1; }

// The parameters form a list that is compared element by element, so the order of the keys is part
// of what is expected.
AnalyticsParams LevelParams(int level) { return {{"level", level}, {"levelName", NameOf(level)}, {"pass", PassOf(level)}}; }
// Rounds to milliseconds: from 3.25 to 125 gives 121.75. Rounding also removes the small errors
// left by adding up frame times, so lengths can be compared exactly.
float Length(float start, float finish) { return std::round((finish - start) * 1000.0f) / 1000.0f; }

Call StartReport(int level) { return {"level_start", LevelParams(level)}; }
// Here time is the whole seconds and length the same span to the millisecond. The place counts
// from 1, one more than the leaderboard's playerPlaceId.
Call FinishReport(int level, const char* result, int time, int place, float length) {
  AnalyticsParams p = LevelParams(level);
  p.emplace_back("result", std::string(result));
  p.emplace_back("time", time);
  p.emplace_back("place", place);
  p.emplace_back("length", length);
  return {"level_finish", p};
}
// A match that was never decided has no result, time or place, so only the length joins the
// level's parameters.
Call AbandonReport(int level, float length) {
  AnalyticsParams p = LevelParams(level);
  p.emplace_back("length", length);
  return {"level_abandon", p};
}
const Call kSend{"send", {}};

class AnalyticsSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
    // The match events' strips and the analytics row of the level's pipeline, with a source
    // of match events where the match flow raises them.
    Client::PipelineSubset(Client::StripsOf({Client::PipelineArea::Match}) | Client::RowsOf({Client::PipelineArea::Analytics}))
        .Before("GameFirstClickSystem", [this](engine::ecs::Systems& s) { source = &s.Add<MatchEventSource>(); })
        .AddTo(systems);
    source->session = &session;
  }
  // Injects all the services and initialises, once, before the first run. Tests that leave out a
  // service call Inject and Init themselves instead.
  void Begin(engine::IAnalyticsReporter* injected = nullptr) {
    // Both branches have the interface's pointer type, so the reporter is injected as
    // IAnalyticsReporter whatever class it is.
    systems.Inject(injected ? injected : &reporter);
    systems.Inject(&levelState);
    systems.Inject(&session);
    systems.Inject(&levelGroups);
    systems.Inject(&leaderboard);
    systems.Init();
  }
  // One frame of `dt` seconds: the clock moves on, then the pipeline runs.
  void Frame(float dt = 0.1f) {
    engine::Time::BeginFrame(dt);
    systems.Run();
  }

  RecordingReporter reporter;
  Client::LevelGroupConfig levelGroups = TwoLevels();
  Client::LeaderboardService leaderboard;
  Client::Systems::LevelState levelState;
  Client::GameSession session;
  engine::ecs::World world;
  engine::ecs::Systems systems{world};
  MatchEventSource* source = nullptr;
};

TEST_F(AnalyticsSystemTest, TheFirstMatchOfANewSaveStartsAtLevelZero) {
  Begin();
  source->starts = 1;
  Frame();
  EXPECT_EQ(reporter.calls, std::vector<Call>{StartReport(0)}) << "the stored counter is reported, no 1 added";
  Frame();
  EXPECT_EQ(reporter.calls.size(), 1u) << "a start is reported once, with no immediate send";
  EXPECT_EQ(source->leftOver, 0) << "the event is gone before the system that raised it runs again";
}

struct DurationCase {
  float start;
  float finish;
  int expected;
};

class AnalyticsDurationTest : public AnalyticsSystemTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(AnalyticsDurationTest, TheTimeIsTheWholeSecondsSinceTheStartTap) {
  const DurationCase& c = GetParam();
  Begin();
  levelState.currentLevel = 4;
  leaderboard.isActualData = true;
  leaderboard.playerPlaceId = 0;
  session.startLevelTime = c.start;
  // The clock is set by hand and the pipeline run directly, because Frame would move the time on
  // and change the difference.
  engine::Time::time = c.finish;
  source->finishes = {true};
  systems.Run();
  EXPECT_EQ(reporter.calls, (std::vector<Call>{FinishReport(4, "win", c.expected, 1, Length(c.start, c.finish)), kSend}))
      << "finish " << c.finish - c.start << " s after the start, cut toward zero, then sent at once";
}

// The fractions tell cutting from rounding: 60.9 - 1 = 59.9 gives 59, not 60, and 125 - 3.25 =
// 121.75 gives 121. An equal start and finish give 0.
INSTANTIATE_TEST_SUITE_P(Cases, AnalyticsDurationTest,
                         ::testing::Values(DurationCase{1.0f, 60.9f, 59}, DurationCase{0.0f, 59.9f, 59},
                                           DurationCase{20.0f, 20.4f, 0}, DurationCase{5.0f, 5.0f, 0},
                                           DurationCase{100.0f, 160.0f, 60}, DurationCase{3.25f, 125.0f, 121}));

TEST_F(AnalyticsSystemTest, ALostMatchReportsLoseWithTheLevelOfItsStart) {
  Begin();
  levelState.currentLevel = 7;
  leaderboard.isActualData = true;
  leaderboard.playerPlaceId = 3;
  source->starts = 1;
  Frame();
  // Twenty frames of 0.25 s and one more for the finish make 5.25 s, reported as time 5. Counter 7
  // is Level02 on pass 4, and playerPlaceId 3 is place 4.
  for (int i = 0; i < 20; ++i) Frame(0.25f);
  source->finishes = {false};
  Frame(0.25f);
  EXPECT_EQ(reporter.calls, (std::vector<Call>{StartReport(7), FinishReport(7, "lose", 5, 4, 5.25f), kSend}))
      << "a loss 5.25 s after the start, in fourth place, on Level02's fourth pass";
  Frame();
  EXPECT_EQ(reporter.calls.size(), 3u) << "each event is reported exactly once";
  EXPECT_EQ(source->leftOver, 0) << "neither event outlives its frame";
}

TEST_F(AnalyticsSystemTest, FinishesComeBeforeStartsAndEveryEventCounts) {
  Begin();
  levelState.currentLevel = 2;
  leaderboard.isActualData = true;
  session.startLevelTime = 0;
  engine::Time::time = 10;
  // Keeps startLevelTime at 0, so both finishes last 10 s although two starts are raised in the
  // same run.
  source->setsStartTime = false;
  source->starts = 2;
  source->finishes = {true, false};
  systems.Run();
  EXPECT_EQ(reporter.calls,
            (std::vector<Call>{FinishReport(2, "win", 10, 1, 10), kSend, FinishReport(2, "lose", 10, 1, 10), kSend,
                               StartReport(2), StartReport(2)}))
      << "every finish is reported and sent in filter order, then every start";
}

TEST_F(AnalyticsSystemTest, AWorldWithoutTheAnalyticsServiceSkipsWithOneErrorLine) {
  engine::LogCapture log;
  // A bare null has no type to inject under, so the interface is named; it stands for a level
  // world that has no analytics service.
  systems.Inject<engine::IAnalyticsReporter>(nullptr);
  systems.Inject(&levelState);
  systems.Inject(&session);
  systems.Init();
  source->starts = 1;
  Frame();
  // A second match in the same world, to show that the error line is not logged again.
  source->starts = 1;
  Frame();
  EXPECT_EQ(log.Count("Analytics| match events not reported: the level world has no analytics service"), 1)
      << "the gap is reported once, not every match";
  EXPECT_TRUE(reporter.calls.empty());
}

TEST_F(AnalyticsSystemTest, AMatchStillRunningWhenTheLevelWorldGoesIsReportedAbandoned) {
  Begin();
  levelState.currentLevel = 1;
  source->starts = 1;
  Frame();
  for (int i = 0; i < 20; ++i) Frame(0.25f);
  // Destroying the systems does not move the clock, so the length runs to the last frame: 20 *
  // 0.25 = 5 s after the start. A match with a start but no finish gets its report here.
  systems.Destroy();
  EXPECT_EQ(reporter.calls, (std::vector<Call>{StartReport(1), AbandonReport(1, 5.0f), kSend}))
      << "the started match ends as abandoned after its 5 s, written at once";
}

TEST_F(AnalyticsSystemTest, AFinishedMatchIsNotAbandonedWhenItsLevelGoes) {
  Begin();
  source->starts = 1;
  Frame();
  source->finishes = {true};
  Frame();
  const size_t reports = reporter.calls.size();
  systems.Destroy();
  EXPECT_EQ(reporter.calls.size(), reports) << "leaving a decided match is the way to the next level";
}

TEST_F(AnalyticsSystemTest, WithoutALevelListTheSceneNameStandsForTheLevel) {
  // The cast makes Inject take the interface as its type rather than RecordingReporter. The level
  // list is not injected, which is the case under test.
  systems.Inject(static_cast<engine::IAnalyticsReporter*>(&reporter));
  systems.Inject(&levelState);
  systems.Inject(&session);
  systems.Init();
  source->starts = 1;
  Frame();
  ASSERT_EQ(reporter.calls.size(), 1u);
  const AnalyticsParams& p = reporter.calls[0].params;
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p[1].first, "levelName") << "no pass without a list to count passes in";
  EXPECT_EQ(p.size(), 2u);
}

// The stand-in service, with the events of one match written to the data folder's log.
class AnalyticsStandInTest : public AnalyticsSystemTest {
 protected:
  void SetUp() override {
    AnalyticsSystemTest::SetUp();  // which forgets every data folder override
    engine::DataDirectory::SetOverride(dir.Root());
  }
  // Returns one JSON object per line in the order written. A file that does not exist gives an
  // empty list, and a line that is not valid JSON makes parse throw, which fails the test.
  std::vector<nlohmann::json> FileEvents() const {
    std::vector<nlohmann::json> events;
    std::ifstream in(dir.Root() + "/analytics.log");
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
  }
  SaveTest::TempDataDir dir;  // the stand-in appends its events to a file there
};

TEST_F(AnalyticsStandInTest, EveryEventIsInTheFileWhenItIsRaisedWithTimeAndSession) {
  engine::AnalyticsSdk sdk;  // not in a scene: only its reporting is used
  Begin(&sdk);
  leaderboard.isActualData = true;
  leaderboard.playerPlaceId = 1;
  source->starts = 1;
  Frame();
  // Read before any finish or immediate send, so the start must have been written when it was
  // reported.
  ASSERT_EQ(FileEvents().size(), 1u) << "the start is in the file while the match runs, not held back";
  // Nine frames and the finishing one are 10 * 0.25 = 2.5 s after the start.
  for (int i = 0; i < 9; ++i) Frame(0.25f);
  source->finishes = {false};
  Frame(0.25f);
  const auto events = FileEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(sdk.SentEvents().size(), 2u);

  const nlohmann::json& start = events[0];
  EXPECT_EQ(start["event"], "level_start");
  // JSON objects compare by content, so the order of the keys in the file does not matter here.
  EXPECT_EQ(start["params"], nlohmann::json::parse(R"({"level":0,"levelName":"Level01","pass":1})"));
  const nlohmann::json& finish = events[1];
  EXPECT_EQ(finish["event"], "level_finish");
  EXPECT_EQ(finish["params"]["levelName"], "Level01");
  EXPECT_EQ(finish["params"]["result"], "lose");
  EXPECT_EQ(finish["params"]["place"], 2);
  // The length passes from float through text to double, so it is compared with a tolerance.
  EXPECT_NEAR(finish["params"]["length"].get<double>(), 2.5, 1e-6);
  for (const auto& e : events) {
    EXPECT_EQ(e["session"], sdk.SessionId()) << "every event names the session";
    // A date of 10 characters, the T at index 10, a time of 12 characters such as 12:34:56.789 and
    // the Z make 24.
    const std::string ts = e["ts"];
    EXPECT_EQ(ts.size(), 24u) << ts << " is a UTC time with milliseconds";
    EXPECT_EQ(ts.back(), 'Z');
    EXPECT_EQ(ts[10], 'T');
  }
  EXPECT_EQ(sdk.SessionId().size(), 16u);
  EXPECT_NE(engine::AnalyticsSdk().SessionId(), sdk.SessionId()) << "another process, another session";
}

TEST_F(AnalyticsStandInTest, AnUnwritableLogIsReportedOnceAndTheEventsAreKept) {
  // A folder where the log file should be: opening it for writing fails.
  std::filesystem::create_directories(dir.Root() + "/analytics.log");
  engine::LogCapture log;
  engine::AnalyticsSdk sdk;
  for (int i = 0; i < 3; ++i) sdk.ReportEvent("level_start", {{"level", i}});
  // The send comes after the failed writes and must not add a second error line either.
  sdk.SendBufferedEvents();
  EXPECT_EQ(sdk.SentEvents().size(), 3u) << "the events are kept in memory";
  int errors = 0;
  for (const auto& line : log.Lines()) errors += line.find("Analytics| cannot write events to") != std::string::npos;
  EXPECT_EQ(errors, 1) << "the failure is logged once, not once per event";
}

}  // namespace
