#include "analytics/AnalyticsSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ecs/Ecs.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/LevelPipeline.h"
#include "levels/LevelState.h"
#include "match/GameSession.h"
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
  bool setsStartTime = true;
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

Call StartReport(int level) { return {"level_start", {{"level", level}}}; }
Call FinishReport(int level, const char* result, int time) {
  return {"level_finish", {{"level", level}, {"result", std::string(result)}, {"time", time}}};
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
  void Begin(engine::IAnalyticsReporter* injected = nullptr) {
    systems.Inject(injected ? injected : &reporter);
    systems.Inject(&levelState);
    systems.Inject(&session);
    systems.Init();
  }
  // One frame of `dt` seconds: the clock moves on, then the pipeline runs.
  void Frame(float dt = 0.1f) {
    engine::Time::BeginFrame(dt);
    systems.Run();
  }

  RecordingReporter reporter;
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
  session.startLevelTime = c.start;
  engine::Time::time = c.finish;
  source->finishes = {true};
  systems.Run();
  EXPECT_EQ(reporter.calls, (std::vector<Call>{FinishReport(4, "win", c.expected), kSend}))
      << "finish " << c.finish - c.start << " s after the start, cut toward zero, then sent at once";
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalyticsDurationTest,
                         ::testing::Values(DurationCase{1.0f, 60.9f, 59}, DurationCase{0.0f, 59.9f, 59},
                                           DurationCase{20.0f, 20.4f, 0}, DurationCase{5.0f, 5.0f, 0},
                                           DurationCase{100.0f, 160.0f, 60}, DurationCase{3.25f, 125.0f, 121}));

TEST_F(AnalyticsSystemTest, ALostMatchReportsLoseWithTheLevelOfItsStart) {
  Begin();
  levelState.currentLevel = 7;
  source->starts = 1;
  Frame();
  for (int i = 0; i < 20; ++i) Frame(0.25f);
  source->finishes = {false};
  Frame(0.25f);
  EXPECT_EQ(reporter.calls, (std::vector<Call>{StartReport(7), FinishReport(7, "lose", 5), kSend}))
      << "a loss 5.25 s after the start";
  Frame();
  EXPECT_EQ(reporter.calls.size(), 3u) << "each event is reported exactly once";
  EXPECT_EQ(source->leftOver, 0) << "neither event outlives its frame";
}

TEST_F(AnalyticsSystemTest, FinishesComeBeforeStartsAndEveryEventCounts) {
  Begin();
  levelState.currentLevel = 2;
  session.startLevelTime = 0;
  engine::Time::time = 10;
  source->setsStartTime = false;
  source->starts = 2;
  source->finishes = {true, false};
  systems.Run();
  EXPECT_EQ(reporter.calls,
            (std::vector<Call>{FinishReport(2, "win", 10), kSend, FinishReport(2, "lose", 10), kSend, StartReport(2), StartReport(2)}))
      << "every finish is reported and sent in filter order, then every start";
}

TEST_F(AnalyticsSystemTest, AWorldWithoutTheAnalyticsServiceSkipsWithOneErrorLine) {
  engine::LogCapture log;
  systems.Inject<engine::IAnalyticsReporter>(nullptr);
  systems.Inject(&levelState);
  systems.Inject(&session);
  systems.Init();
  source->starts = 1;
  Frame();
  source->starts = 1;
  Frame();
  EXPECT_EQ(log.Count("Analytics| match events not reported: the level world has no analytics service"), 1)
      << "the gap is reported once, not every match";
  EXPECT_TRUE(reporter.calls.empty());
}

TEST_F(AnalyticsSystemTest, TheAnalyticsStandInSendsTheFinishAtOnce) {
  SaveTest::TempDataDir dir;   // the stand-in appends what it sends to a file there
  engine::AnalyticsSdk sdk;    // not in a scene: only its reporting is used
  Begin(&sdk);
  source->starts = 1;
  Frame();
  EXPECT_EQ(sdk.BufferedCount(), 1u) << "a start waits in the buffer";
  EXPECT_TRUE(sdk.SentEvents().empty());
  source->finishes = {true};
  Frame();
  ASSERT_EQ(sdk.SentEvents().size(), 2u) << "the finish sends the buffer";
  EXPECT_EQ(sdk.SentEvents()[0], R"({"event":"level_start","params":{"level":0}})");
  EXPECT_EQ(sdk.SentEvents()[1], R"({"event":"level_finish","params":{"level":0,"result":"win","time":0}})");
}

}  // namespace
