/*
 * Pins the level's pipeline tables to a hand-written copy and checks what is built from them.
 * ExpectedUpdateRows holds the copy, and ExpectEntries compares it with the entries of a Systems
 * that was filled straight from the table, by the level's start-up or through a PipelineSubset.
 * The update table is checked in two steps: names, kinds and areas as data, then the concrete
 * types it produces. The subset tests use small selections and journal-writing systems to show
 * which rows stay and where added systems land. A deliberate change to the table needs the same
 * change in the copy.
 */
#include "frame/LevelPipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "ads/AdComponents.h"
#include "ads/AdDebugSystem.h"
#include "ads/AdShowSystem.h"
#include "ads/TestAdSystem.h"
#include "analytics/AnalyticsSystem.h"
#include "engine/ui/EcsUiEvents.h"
#include "frame/GameSaveSystem.h"
#include "hats/PlayerSetHatSystem.h"
#include "hats/UI_ButtonCoinSystem.h"
#include "hats/UI_HatScreenSystem.h"
#include "hats/UI_SkinButtonSystem.h"
#include "levels/LevelGroupLoadSystem.h"
#include "levels/UI_LevelGroupPopupSystem.h"
#include "match/GameCheckWinSystem.h"
#include "match/GameFirstClickSystem.h"
#include "match/GameStateSystem.h"
#include "match/GameWaitPlayersSystem.h"
#include "match/LeaderboardSystem.h"
#include "match/MatchEvents.h"
#include "match/UI_FinalStatsScreenSystem.h"
#include "opponents/CharacterEyeSystem.h"
#include "opponents/EnemyAiSystem.h"
#include "opponents/EnemyAllActivateAiSystem.h"
#include "opponents/EnemyClearAiSystem.h"
#include "opponents/EnemyInitSystem.h"
#include "opponents/Enemy_AiBridge_System.h"
#include "runners/BlockFallSystem.h"
#include "runners/BlockRespawnSystem.h"
#include "runners/CharacterAddBoxSystem.h"
#include "runners/CharacterCollisionSystem.h"
#include "runners/CharacterDelBoxSystem.h"
#include "runners/CharacterWaterSystem.h"
#include "runners/Character_GroundCheck_System.h"
#include "runners/Character_NavAgentSync_System.h"
#include "runners/Character_OnBlockBridge_System.h"
#include "runners/CharactersDestroySystem.h"
#include "runners/NicknameSystem.h"
#include "runners/PlayerClearControlSystem.h"
#include "runners/PlayerControlSystem.h"
#include "runners/PlayerNewStageSystem.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge_Trigger_System.h"
#include "runners/StagesInitSystem.h"
#include "runners/WaterRiseSystem.h"
#include "screens/Tutorial2System.h"
#include "screens/UI_DragToMoveSystem.h"
#include "screens/UI_EventRouterSystem.h"
#include "screens/UI_PauseMenuSystem.h"
#include "screens/UI_PlayerCounterSystem.h"
#include "screens/UI_RaceHudSystem.h"
#include "screens/UI_SettingsPopupSystem.h"
#include "sound/MusicSystem.h"
#include "sound/SoundPlaySystem.h"
#include "sound/WaterAmbienceSystem.h"
#include "wallet/CoinCollectSystem.h"
#include "wallet/CoinMoveInitSystem.h"
#include "wallet/CoinMoveSystem.h"
#include "wallet/WalletComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EcsUiEmitter.h"
#include "frame/EcsStartup.h"
#include "frame/LevelStartup.h"
#include "support/GameServicesSupport.h"

namespace {

using Client::PipelineArea;
using Client::PipelineRow;
using engine::ecs::Systems;
using engine::ecs::World;
using Area = PipelineArea;
using Kind = PipelineRow::Kind;

// One row as the level's pipeline must have it: the system's type, or the stripped type.
struct Expected {
  // Decides which of the last two fields counts: system for a System row, stripType for a Strip
  // row.
  Kind kind;
  std::string name;
  Area area;
  std::type_index system;  // typeid(void) for a strip
  int stripType;           // -1 for a system
};
// The type comes from the template argument and the name from the caller, and nothing here ties
// the two: the name is matched against the table, the type against the built pipeline.
template <class S>
Expected Sys(const char* name, Area area) {
  return {Kind::System, name, area, typeid(S), -1};
}
// The number is asked from TypeIndexOf when the row is made, so the tests hold no fixed numbers
// and compare for equality only.
template <class T>
Expected Strip(const char* name, Area area) {
  return {Kind::Strip, name, area, typeid(void), engine::ecs::internal::TypeIndexOf<T>()};
}

// The level's update pipeline, row by row. Each place is relied on by some system: for
// example the ground check, the collisions and the bridges request stack changes before
// the block systems apply them, the water rises before the water check reads it, and each
// one-frame type is stripped right before the first system that raises it.
const std::vector<Expected>& ExpectedUpdateRows() {
  // Built on the first call and shared after that. The numbers at the line ends are not indices:
  // they skip the strips and a few systems. CharacterWaterSystem is marked 20 but sits at index
  // 23, after 19 numbered systems, three strips and WaterRiseSystem. Failure messages give the
  // index, counted from 0 over all 61 rows.
  static const std::vector<Expected> rows = {
    Sys<Client::Systems::StagesInitSystem>("StagesInitSystem", Area::Runners),  // 1
    Sys<Client::Systems::Tutorial2System>("Tutorial2System", Area::Screens),  // 2
    Strip<Client::GameStartEvent>("GameStartEvent", Area::Match),
    Strip<Client::GameFinishEvent>("GameFinishEvent", Area::Match),
    Sys<Client::Systems::GameFirstClickSystem>("GameFirstClickSystem", Area::Match),  // 3
    Sys<Client::Systems::GameWaitPlayersSystem>("GameWaitPlayersSystem", Area::Match),  // 4
    Sys<Client::Systems::GameStateSystem>("GameStateSystem", Area::Match),  // 5
    Sys<Client::Systems::GameCheckWinSystem>("GameCheckWinSystem", Area::Match),  // 6
    Sys<Client::Systems::LeaderboardSystem>("LeaderboardSystem", Area::Match),  // 7
    Sys<Client::Systems::PlayerClearControlSystem>("PlayerClearControlSystem", Area::Runners),  // 8
    Sys<Client::Systems::PlayerControlSystem>("PlayerControlSystem", Area::Runners),  // 9
    Sys<Client::Systems::PlayerSetHatSystem>("PlayerSetHatSystem", Area::Hats),  // 10
    Sys<Client::Systems::PlayerNewStageSystem>("PlayerNewStageSystem", Area::Runners),  // 11
    Sys<Client::Systems::EnemyInitSystem>("EnemyInitSystem", Area::Opponents),  // 12
    Sys<Client::Systems::EnemyClearAiSystem>("EnemyClearAiSystem", Area::Opponents),  // 13
    Sys<Client::Systems::EnemyAiSystem>("EnemyAiSystem", Area::Opponents),  // 14
    Sys<Client::Systems::Enemy_AiBridge_System>("Enemy_AiBridge_System", Area::Opponents),  // 15
    Sys<Client::Systems::EnemyAllActivateAiSystem>("EnemyAllActivateAiSystem", Area::Opponents),  // 16
    Strip<Client::CharacterNewStageEvent>("CharacterNewStageEvent", Area::Runners),
    Sys<Client::Systems::Character_GroundCheck_System>("Character_GroundCheck_System", Area::Runners),  // 17
    Sys<Client::Systems::CharacterCollisionSystem>("CharacterCollisionSystem", Area::Runners),  // 18
    Sys<Client::Systems::CharacterEyeSystem>("CharacterEyeSystem", Area::Opponents),  // 19
    Sys<Client::Systems::WaterRiseSystem>("WaterRiseSystem", Area::Runners),
    Sys<Client::Systems::CharacterWaterSystem>("CharacterWaterSystem", Area::Runners),  // 20
    Sys<Client::Systems::Character_OnBlockBridge_System>("Character_OnBlockBridge_System", Area::Runners),  // 21
    Strip<Client::CharacterDelBlocksResult>("CharacterDelBlocksResult", Area::Runners),
    Sys<Client::Systems::CharacterDelBoxSystem>("CharacterDelBoxSystem", Area::Runners),  // 22
    Sys<Client::Systems::CharacterAddBoxSystem>("CharacterAddBoxSystem", Area::Runners),  // 23
    Sys<Client::Systems::CharactersDestroySystem>("CharactersDestroySystem", Area::Runners),  // 24
    Sys<Client::Systems::NicknameSystem>("NicknameSystem", Area::Runners),  // 25
    Sys<Client::Systems::StageBlockBridge_Trigger_System>("StageBlockBridge_Trigger_System", Area::Runners),  // 26
    Sys<Client::Systems::BlockFallSystem>("BlockFallSystem", Area::Runners),  // 27
    Sys<Client::Systems::BlockRespawnSystem>("BlockRespawnSystem", Area::Runners),  // 28
    Sys<Client::Systems::UI_DragToMoveSystem>("UI_DragToMoveSystem", Area::Screens),  // 29
    Sys<Client::Systems::UI_FinalStatsScreenSystem>("UI_FinalStatsScreenSystem", Area::Match),  // 30
    Sys<Client::Systems::UI_EventRouterSystem>("UI_EventRouterSystem", Area::Screens),  // 31
    Sys<Client::Systems::UI_PlayerCounterSystem>("UI_PlayerCounterSystem", Area::Screens),  // 32
    Sys<Client::Systems::UI_RaceHudSystem>("UI_RaceHudSystem", Area::Screens),
    Sys<Client::Systems::UI_HatScreenSystem>("UI_HatScreenSystem", Area::Hats),  // 33
    Sys<Client::Systems::UI_PauseMenuSystem>("UI_PauseMenuSystem", Area::Screens),  // opens the settings popup
    Sys<Client::Systems::UI_SettingsPopupSystem>("UI_SettingsPopupSystem", Area::Screens),  // 34
    Sys<Client::Systems::UI_LevelGroupPopupSystem>("UI_LevelGroupPopupSystem", Area::Levels),  // 35
    Sys<Client::Systems::UI_SkinButtonSystem>("UI_SkinButtonSystem", Area::Hats),  // 36
    Sys<Client::Systems::UI_ButtonCoinSystem>("UI_ButtonCoinSystem", Area::Hats),  // 37
    Sys<Client::Systems::CoinMoveInitSystem>("CoinMoveInitSystem", Area::Wallet),  // 38
    Sys<Client::Systems::CoinMoveSystem>("CoinMoveSystem", Area::Wallet),  // 39
    Strip<Client::CoinChangeEvent>("CoinChangeEvent", Area::Wallet),
    Sys<Client::Systems::CoinCollectSystem>("CoinCollectSystem", Area::Wallet),  // 40
    Sys<Client::Systems::LevelGroupLoadSystem>("LevelGroupLoadSystem", Area::Levels),  // 41
    Sys<Client::Systems::GameSaveSystem>("GameSaveSystem", Area::Frame),  // 42
    Sys<Client::Systems::AnalyticsSystem>("AnalyticsSystem", Area::Analytics),  // 43
    Strip<Client::AdInterstitialResult>("AdInterstitialResult", Area::Ads),
    Strip<Client::AdRewardedResult>("AdRewardedResult", Area::Ads),
    Sys<Client::Systems::AdShowSystem>("AdShowSystem", Area::Ads),  // 44
    Sys<Client::Systems::AdDebugSystem>("AdDebugSystem", Area::Ads),  // 45
    Sys<Client::Systems::TestAdSystem>("TestAdSystem", Area::Ads),  // 46
    Sys<Client::Systems::MusicSystem>("MusicSystem", Area::Sound),
    Sys<Client::Systems::WaterAmbienceSystem>("WaterAmbienceSystem", Area::Sound),
    Sys<Client::Systems::SoundPlaySystem>("SoundPlaySystem", Area::Sound),
    Strip<Client::TriggerEvent>("TriggerEvent", Area::Runners),
    Strip<engine::EcsUiCellClick>("EcsUiCellClick", Area::Screens),
  };
  return rows;
}

// Text for failure messages. A system entry is named by its dynamic type, in whatever form the
// compiler's name() gives; an entry without a system is a strip and has only its number to show.
std::string Describe(const Systems::Entry& e) {
  if (e.system) return std::string("system ") + typeid(*e.system).name();
  return "strip of type #" + std::to_string(e.stripType) + (e.atEnd ? " at the end" : "");
}

// Compares what a pipeline holds with the expected rows, entry by entry.
void ExpectEntries(const std::vector<Systems::Entry>& entries, const std::vector<Expected>& expected) {
  // Stops on a different count, since the loop indexes both lists by the length of the expected
  // one. Area is not compared here, and the name serves only the messages.
  ASSERT_EQ(entries.size(), expected.size()) << "one entry per row";
  for (size_t i = 0; i < expected.size(); ++i) {
    const Expected& want = expected[i];
    const Systems::Entry& got = entries[i];
    if (want.kind == Kind::System) {
      // Has to be an ASSERT, because the next line dereferences the system to get its type. The
      // message, with its call to Describe, is built only on failure.
      ASSERT_NE(got.system, nullptr) << "entry " << i << " should be " << want.name << ", is " << Describe(got);
      // typeid on the dereferenced pointer gives the dynamic type, so a class derived from the
      // wanted one does not pass.
      EXPECT_EQ(std::type_index(typeid(*got.system)), want.system) << "entry " << i << " should be " << want.name;
    } else {
      EXPECT_EQ(got.system, nullptr) << "entry " << i << " should strip " << want.name << ", is " << Describe(got);
      EXPECT_EQ(got.stripType, want.stripType) << "entry " << i << " should strip " << want.name;
      // A strip made from a row keeps its own place; atEnd marks the kind that the UI emitter adds
      // after the rows.
      EXPECT_FALSE(got.atEnd) << "entry " << i;
    }
  }
}

// First the rows as plain data, then the pipeline they build. Both are needed: a row can carry the
// right name, kind and area and still add another system, which only the entries show.
TEST(LevelPipelineTest, TheUpdateTableHoldsEveryRowInItsPlace) {
  const auto rows = Client::LevelUpdateRows();
  const auto& expected = ExpectedUpdateRows();
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows[i].name, expected[i].name) << "row " << i;
    EXPECT_EQ(rows[i].kind, expected[i].kind) << "row " << i << " (" << expected[i].name << ")";
    EXPECT_EQ(rows[i].area, expected[i].area) << "row " << i << " (" << expected[i].name << ")";
  }
  // Declared before the systems, so it is destroyed after them.
  World world;
  Systems systems(world);
  Client::AddPipelineRows(systems, rows);
  ExpectEntries(systems.Entries(), expected);
}

TEST(LevelPipelineTest, TheFixedTableKeepsBodiesOnTheirAgents) {
  const auto rows = Client::LevelFixedUpdateRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Character_NavAgentSync_System");
  World world;
  Systems systems(world);
  Client::AddPipelineRows(systems, rows);
  ExpectEntries(systems.Entries(), {Sys<Client::Systems::Character_NavAgentSync_System>("Character_NavAgentSync_System", Area::Runners)});
}

TEST(LevelPipelineTest, RowNamesAreUnique) {
  const auto rows = Client::LevelUpdateRows();
  // Subsets pick rows and place extra systems by name, so two rows with one name would make a
  // filter or a placement ambiguous. Each pair is compared once, as j starts above i: 61 rows give
  // 1830 pairs.
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j) EXPECT_NE(rows[i].name, rows[j].name) << "rows " << i << " and " << j;
}

// Needed by the start-up test alone, which runs the engine's loop on scene objects; the other
// tests here build a World of their own. The reset on both sides keeps that test from inheriting
// process state or leaving its own behind.
class LevelPipelineStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState(testsupport::LogMode::Quiet);
  }
  void TearDown() override {
    testsupport::ResetProcessState();
  }
};

// The level's start-up builds its pipelines from the tables, and the UI emitter adds its
// click type at the very end.
TEST_F(LevelPipelineStartupTest, TheLevelStartupRunsTheTablesWithTheClickStrippedLast) {
  engine::GameObject* holder = engine::GameObject::Create("level");
  auto* emitter = holder->AddComponent<engine::EcsUiEmitter>();
  auto* startup = Client::AddLevelStartup(holder, nullptr, nullptr, nullptr, emitter);
  // One frame runs before the pipelines are read, and the assertion after it guards the
  // dereference.
  engine::Loop::RunFrame(1.0f / 60);
  ASSERT_NE(startup->updateSystems(), nullptr);
  std::vector<Systems::Entry> entries = startup->updateSystems()->Entries();
  ASSERT_FALSE(entries.empty());
  const Systems::Entry last = entries.back();
  EXPECT_TRUE(last.atEnd) << "the emitter's strip comes after every row";
  EXPECT_EQ(last.stripType, engine::ecs::internal::TypeIndexOf<engine::EcsUiClickEvent>());
  // ExpectEntries wants one entry per row and no strip with atEnd set, so the emitter's entry has
  // to go first: 62 entries become the 61 of the table.
  entries.pop_back();
  ExpectEntries(entries, ExpectedUpdateRows());
  ExpectEntries(startup->fixedUpdateSystems()->Entries(),
                {Sys<Client::Systems::Character_NavAgentSync_System>("Character_NavAgentSync_System", Area::Runners)});
}

// ---- subsets ------------------------------------------------------------------------------

// Writes a mark into a journal when it runs.
class Mark : public engine::ecs::System, public engine::ecs::IRunSystem {
 public:
  // Holds the journal by reference, so the vector must live as long as the system can run; the
  // name is its own copy.
  Mark(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void Run() override { journal_.push_back(name_); }

 private:
  std::vector<std::string>& journal_;
  std::string name_;
};

TEST(LevelPipelineSubsetTest, KeepsTheSelectedRowsInTableOrder) {
  World world;
  Systems systems(world);
  // The filters are joined with |, so a row stays if either one selects it. CoinChangeEvent is
  // named last yet comes out first, because the table decides the order: it is at index 46 and the
  // ad rows start at 51.
  Client::PipelineSubset(Client::RowsOf({Area::Ads}) | Client::RowsNamed({"CoinChangeEvent"})).AddTo(systems);
  ExpectEntries(systems.Entries(), {
                                       Strip<Client::CoinChangeEvent>("CoinChangeEvent", Area::Wallet),
                                       Strip<Client::AdInterstitialResult>("AdInterstitialResult", Area::Ads),
                                       Strip<Client::AdRewardedResult>("AdRewardedResult", Area::Ads),
                                       Sys<Client::Systems::AdShowSystem>("AdShowSystem", Area::Ads),
                                       Sys<Client::Systems::AdDebugSystem>("AdDebugSystem", Area::Ads),
                                       Sys<Client::Systems::TestAdSystem>("TestAdSystem", Area::Ads),
                                   });
}

TEST(LevelPipelineSubsetTest, PlacesExtraSystemsAroundNamedRowsKeptOrNot) {
  World world;
  Systems systems(world);
  std::vector<std::string> journal;
  // Returns a callback that adds one Mark when the subset calls it. The inner capture refers to
  // the test's own journal, not to anything local to this lambda, so it stays valid after the
  // call; name is a bare pointer and needs a string that lives on, such as the literals below.
  const auto mark = [&journal](const char* name) {
    return [&journal, name](Systems& s) { s.Add<Mark>(journal, name); };
  };
  // StripsOf selects the strips of GameStartEvent, GameFinishEvent and CoinChangeEvent, and Except
  // takes the second away. The placements are not given in table order: each lands by the place of
  // its row, and two at the same row keep the order of the calls. CoinMoveSystem is not kept but
  // still marks a place, between GameStartEvent and CoinChangeEvent.
  Client::PipelineSubset(Client::Except(Client::StripsOf({Area::Match, Area::Wallet}), Client::RowsNamed({"GameFinishEvent"})))
      .After("CoinMoveSystem", mark("after coin move"))  // a row the subset leaves out
      .Before("GameStartEvent", mark("before start"))
      .After("GameStartEvent", mark("after start"))
      .Before("GameStartEvent", mark("before start, second"))
      .AddTo(systems);
  const std::vector<Systems::Entry> entries = systems.Entries();
  // By index: 0 and 1 are the marks before the start, 2 the GameStartEvent strip, 3 the mark after
  // it, 4 the mark after CoinMoveSystem, 5 the CoinChangeEvent strip. The exact count also keeps
  // entries[5] in range.
  ASSERT_EQ(entries.size(), 6u) << "four marks and two strips";
  EXPECT_EQ(entries[2].stripType, engine::ecs::internal::TypeIndexOf<Client::GameStartEvent>());
  EXPECT_EQ(entries[5].stripType, engine::ecs::internal::TypeIndexOf<Client::CoinChangeEvent>());
  // Only a run tells the marks apart, since they all have the same type; the strips write nothing
  // to the journal.
  systems.Init();
  systems.Run();
  EXPECT_EQ(journal, (std::vector<std::string>{"before start", "before start, second", "after start", "after coin move"}));
}

TEST(LevelPipelineSubsetTest, APlacementAtAnUnknownRowIsRefusedBeforeAnythingIsAdded) {
  World world;
  Systems systems(world);
  Client::PipelineSubset subset(Client::RowsOf({Area::Ads}));
  // The first placement is valid and the second is not. If names were checked while adding, rows
  // ahead of the failure could already be in the pipeline, so the empty list below shows that the
  // check comes first.
  subset.Before("AdShowSystem", [](Systems&) {}).After("NoSuchSystem", [](Systems&) {});
  EXPECT_THROW(subset.AddTo(systems), std::invalid_argument);
  EXPECT_TRUE(systems.Entries().empty());
}

TEST(LevelPipelineSubsetTest, AnEmptyFilterKeepsTheWholeTable) {
  World world;
  Systems systems(world);
  // A null filter means no filtering, not a filter that drops everything, so all 61 rows are
  // expected.
  Client::PipelineSubset(nullptr).AddTo(systems);
  ExpectEntries(systems.Entries(), ExpectedUpdateRows());
}

}  // namespace
