/*
 * Defines the level's update and fixed-update tables and the tools that turn them into registered
 * systems. Each row carries a function pointer that adds one system or one strip point, so running
 * a table from top to bottom fixes the execution order. AddPipelineRows registers a whole span of
 * rows. PipelineSubset walks the same table, asks a filter about each row and calls the placed
 * adders around the named ones. Filters are small predicates over a row's kind, name and area, and
 * can be combined freely because table order, not filter order, decides the result.
 */
#include "frame/LevelPipeline.h"

#include <algorithm>
#include <stdexcept>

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

namespace Client {
namespace {

using Area = PipelineArea;
using Kind = PipelineRow::Kind;

// Turns the type S into a plain function with the signature PipelineRow::add needs, so systems of
// different types can share one table.
template <class S>
void AddSystem(engine::ecs::Systems& systems) {
  systems.Add<S>();
}
// The counterpart of AddSystem for one-frame types. The place of this call among the Add calls
// sets where the type is stripped, so moving a strip row changes which systems see its events.
template <class T>
void AddStrip(engine::ecs::Systems& systems) {
  systems.OneFrame<T>();
}
// The name is given by hand next to the type, and nothing here checks that they match. Filters and
// placements compare the name alone, so renaming a system means changing both. The row keeps a
// view of the name, which must therefore outlive it, as a string literal does.
template <class S>
constexpr PipelineRow SystemRow(std::string_view name, Area area) {
  return {Kind::System, name, area, &AddSystem<S>};
}
// Same shape as SystemRow, but with the kind Strip, which is what StripsOf looks for.
template <class T>
constexpr PipelineRow StripRow(std::string_view name, Area area) {
  return {Kind::Strip, name, area, &AddStrip<T>};
}

// Who sees what within a frame follows from this order: the ground check, the collisions
// and the bridges request stack changes before the block systems apply them, so a stack
// changes in the frame its runner touched something; the water moves before the water check
// reads it; each one-frame type lives from where a system raises it to its strip point here,
// so the systems after that point see it in the same run and those before it in the next.
// The UI emitter registers its own click types when it is injected; they are stripped after
// the last row.
constexpr PipelineRow kUpdateRows[] = {
    SystemRow<Systems::StagesInitSystem>("StagesInitSystem", Area::Runners),                        //  1
    SystemRow<Systems::Tutorial2System>("Tutorial2System", Area::Screens),                          //  2
    StripRow<GameStartEvent>("GameStartEvent", Area::Match),                                     //  -
    StripRow<GameFinishEvent>("GameFinishEvent", Area::Match),                                   //  -
    SystemRow<Systems::GameFirstClickSystem>("GameFirstClickSystem", Area::Match),                  //  3
    SystemRow<Systems::GameWaitPlayersSystem>("GameWaitPlayersSystem", Area::Match),                //  4
    SystemRow<Systems::GameStateSystem>("GameStateSystem", Area::Match),                            //  5
    SystemRow<Systems::GameCheckWinSystem>("GameCheckWinSystem", Area::Match),                      //  6
    SystemRow<Systems::LeaderboardSystem>("LeaderboardSystem", Area::Match),                        //  7
    SystemRow<Systems::PlayerClearControlSystem>("PlayerClearControlSystem", Area::Runners),        //  8
    SystemRow<Systems::PlayerControlSystem>("PlayerControlSystem", Area::Runners),                  //  9
    SystemRow<Systems::PlayerSetHatSystem>("PlayerSetHatSystem", Area::Hats),                       // 10
    SystemRow<Systems::PlayerNewStageSystem>("PlayerNewStageSystem", Area::Runners),                // 11
    SystemRow<Systems::EnemyInitSystem>("EnemyInitSystem", Area::Opponents),                        // 12
    SystemRow<Systems::EnemyClearAiSystem>("EnemyClearAiSystem", Area::Opponents),                  // 13
    SystemRow<Systems::EnemyAiSystem>("EnemyAiSystem", Area::Opponents),                            // 14
    SystemRow<Systems::Enemy_AiBridge_System>("Enemy_AiBridge_System", Area::Opponents),            // 15
    SystemRow<Systems::EnemyAllActivateAiSystem>("EnemyAllActivateAiSystem", Area::Opponents),      // 16
    StripRow<CharacterNewStageEvent>("CharacterNewStageEvent", Area::Runners),                   //  -
    SystemRow<Systems::Character_GroundCheck_System>("Character_GroundCheck_System", Area::Runners),  // 17
    SystemRow<Systems::CharacterCollisionSystem>("CharacterCollisionSystem", Area::Runners),        // 18
    SystemRow<Systems::CharacterEyeSystem>("CharacterEyeSystem", Area::Opponents),                  // 19
    SystemRow<Systems::WaterRiseSystem>("WaterRiseSystem", Area::Runners),                          //  -
    SystemRow<Systems::CharacterWaterSystem>("CharacterWaterSystem", Area::Runners),                // 20
    SystemRow<Systems::Character_OnBlockBridge_System>("Character_OnBlockBridge_System", Area::Runners),  // 21
    StripRow<CharacterDelBlocksResult>("CharacterDelBlocksResult", Area::Runners),               //  -
    SystemRow<Systems::CharacterDelBoxSystem>("CharacterDelBoxSystem", Area::Runners),              // 22
    SystemRow<Systems::CharacterAddBoxSystem>("CharacterAddBoxSystem", Area::Runners),              // 23
    SystemRow<Systems::CharactersDestroySystem>("CharactersDestroySystem", Area::Runners),          // 24
    SystemRow<Systems::NicknameSystem>("NicknameSystem", Area::Runners),                            // 25
    SystemRow<Systems::StageBlockBridge_Trigger_System>("StageBlockBridge_Trigger_System", Area::Runners),  // 26
    SystemRow<Systems::BlockFallSystem>("BlockFallSystem", Area::Runners),                          // 27
    SystemRow<Systems::BlockRespawnSystem>("BlockRespawnSystem", Area::Runners),                    // 28
    SystemRow<Systems::UI_DragToMoveSystem>("UI_DragToMoveSystem", Area::Screens),                  // 29
    SystemRow<Systems::UI_FinalStatsScreenSystem>("UI_FinalStatsScreenSystem", Area::Match),        // 30
    SystemRow<Systems::UI_EventRouterSystem>("UI_EventRouterSystem", Area::Screens),                // 31
    SystemRow<Systems::UI_PlayerCounterSystem>("UI_PlayerCounterSystem", Area::Screens),            // 32
    SystemRow<Systems::UI_RaceHudSystem>("UI_RaceHudSystem", Area::Screens),                        //  -
    SystemRow<Systems::UI_HatScreenSystem>("UI_HatScreenSystem", Area::Hats),                       // 33
    // Before the settings popup, which the pause menu's settings button opens.
    SystemRow<Systems::UI_PauseMenuSystem>("UI_PauseMenuSystem", Area::Screens),                    //  -
    SystemRow<Systems::UI_SettingsPopupSystem>("UI_SettingsPopupSystem", Area::Screens),            // 34
    SystemRow<Systems::UI_LevelGroupPopupSystem>("UI_LevelGroupPopupSystem", Area::Levels),         // 35
    SystemRow<Systems::UI_SkinButtonSystem>("UI_SkinButtonSystem", Area::Hats),                     // 36
    SystemRow<Systems::UI_ButtonCoinSystem>("UI_ButtonCoinSystem", Area::Hats),                     // 37
    SystemRow<Systems::CoinMoveInitSystem>("CoinMoveInitSystem", Area::Wallet),                     // 38
    SystemRow<Systems::CoinMoveSystem>("CoinMoveSystem", Area::Wallet),                             // 39
    StripRow<CoinChangeEvent>("CoinChangeEvent", Area::Wallet),                                  //  -
    SystemRow<Systems::CoinCollectSystem>("CoinCollectSystem", Area::Wallet),                       // 40
    SystemRow<Systems::LevelGroupLoadSystem>("LevelGroupLoadSystem", Area::Levels),                 // 41
    SystemRow<Systems::GameSaveSystem>("GameSaveSystem", Area::Frame),                              // 42
    SystemRow<Systems::AnalyticsSystem>("AnalyticsSystem", Area::Analytics),                        // 43
    StripRow<AdInterstitialResult>("AdInterstitialResult", Area::Ads),                           //  -
    StripRow<AdRewardedResult>("AdRewardedResult", Area::Ads),                                   //  -
    SystemRow<Systems::AdShowSystem>("AdShowSystem", Area::Ads),                                    // 44
    SystemRow<Systems::AdDebugSystem>("AdDebugSystem", Area::Ads),                                  // 45
    SystemRow<Systems::TestAdSystem>("TestAdSystem", Area::Ads),                                    // 46
    // The sound systems come after every requester, so each request plays in its own frame.
    SystemRow<Systems::MusicSystem>("MusicSystem", Area::Sound),                                    //  -
    SystemRow<Systems::WaterAmbienceSystem>("WaterAmbienceSystem", Area::Sound),                    //  -
    SystemRow<Systems::SoundPlaySystem>("SoundPlaySystem", Area::Sound),                            //  -
    StripRow<TriggerEvent>("TriggerEvent", Area::Runners),                                       //  -
    StripRow<engine::EcsUiCellClick>("EcsUiCellClick", Area::Screens),                           //  -
};

// Keeps opponents' bodies on their navigation agents after each physics step.
constexpr PipelineRow kFixedUpdateRows[] = {
    SystemRow<Systems::Character_NavAgentSync_System>("Character_NavAgentSync_System", Area::Runners),
};

// An empty list matches no area, so RowsOf and StripsOf with no areas keep nothing.
bool HasArea(const std::vector<PipelineArea>& areas, PipelineArea area) {
  return std::find(areas.begin(), areas.end(), area) != areas.end();
}

}  // namespace

// The span points at a constant table with static lifetime, so callers may store it, as
// PipelineSubset does by default.
std::span<const PipelineRow> LevelUpdateRows() { return kUpdateRows; }
std::span<const PipelineRow> LevelFixedUpdateRows() { return kFixedUpdateRows; }

// Calls go in span order with no filtering and no check for repeats: passing the same rows twice
// registers them twice. An empty span adds nothing.
void AddPipelineRows(engine::ecs::Systems& systems, std::span<const PipelineRow> rows) {
  for (const PipelineRow& row : rows) row.add(systems);
}

// The areas are copied into a vector because the array behind an initializer_list ends with the
// caller's expression, while the filter lives on. Systems and strips both pass: RowsOf with Wallet
// keeps four rows, namely three systems and the CoinChangeEvent strip.
PipelineRowFilter RowsOf(std::initializer_list<PipelineArea> areas) {
  return [list = std::vector<PipelineArea>(areas)](const PipelineRow& row) { return HasArea(list, row.area); };
}

// The filter owns its names. Matching is exact and case-sensitive, and a name without a row is
// silently ignored here, unlike in a placement, where AddTo throws. A misspelt name therefore just
// leaves its row out.
PipelineRowFilter RowsNamed(std::vector<std::string> names) {
  return [names = std::move(names)](const PipelineRow& row) {
    return std::find(names.begin(), names.end(), row.name) != names.end();
  };
}

// Lets a subset leave out an area's systems yet still strip its events, so events raised by a
// probe do not pile up. With Match it keeps the GameStartEvent and GameFinishEvent rows and none
// of the Match systems.
PipelineRowFilter StripsOf(std::initializer_list<PipelineArea> areas) {
  return [list = std::vector<PipelineArea>(areas)](const PipelineRow& row) {
    return row.kind == PipelineRow::Kind::Strip && HasArea(list, row.area);
  };
}

// Both filters are moved in, so the result does not depend on the operands' lifetime. A row that
// both keep is still added once, since AddTo asks the combined filter a single time per row.
// Neither operand may be an empty function: calling one throws std::bad_function_call.
PipelineRowFilter operator|(PipelineRowFilter a, PipelineRowFilter b) {
  return [a = std::move(a), b = std::move(b)](const PipelineRow& row) { return a(row) || b(row); };
}

// A row must pass keep and fail drop, so drop can only narrow the result.
// Except(RowsOf({Runners}), StripsOf({Runners})) keeps the Runners systems and loses the area's
// three strips, among them TriggerEvent. As with the union, an empty function on either side
// throws when it is called.
PipelineRowFilter Except(PipelineRowFilter keep, PipelineRowFilter drop) {
  return [keep = std::move(keep), drop = std::move(drop)](const PipelineRow& row) { return keep(row) && !drop(row); };
}

// The table is held as a span, not copied, so a custom table must stay alive until the last AddTo.
// An empty keep is allowed and means that no row is filtered out.
PipelineSubset::PipelineSubset(PipelineRowFilter keep, std::span<const PipelineRow> table)
    : keep_(std::move(keep)), table_(table) {}

// Only records the request; the row name is copied here and checked in AddTo. Returns the object
// itself so that calls can be chained.
PipelineSubset& PipelineSubset::Before(std::string_view row, Adder add) {
  placements_.push_back(Placement{std::string(row), true, std::move(add)});
  return *this;
}

// Several placements on the same side of one row run in the order they were made: After(X, a) and
// then After(X, b) gives X, a, b.
PipelineSubset& PipelineSubset::After(std::string_view row, Adder add) {
  placements_.push_back(Placement{std::string(row), false, std::move(add)});
  return *this;
}

// Changes nothing in the subset, so it can fill several Systems objects; the stored adders are
// then called once more for each.
void PipelineSubset::AddTo(engine::ecs::Systems& systems) const {
  // The names are checked in a pass of their own, ahead of the first registration, so a wrong name
  // cannot leave `systems` half filled.
  for (const Placement& p : placements_) {
    const bool known = std::any_of(table_.begin(), table_.end(), [&](const PipelineRow& row) { return row.name == p.row; });
    if (!known) throw std::invalid_argument("pipeline subset: no row named " + p.row);
  }
  // Runs the adders for one side of one row. It scans the list from the front, which is what keeps
  // placements in the order they were made.
  const auto place = [&](const PipelineRow& row, bool before) {
    for (const Placement& p : placements_)
      if (p.before == before && p.row == row.name) p.add(systems);
  };
  // Example: with RowsOf({Wallet}), After("CoinMoveSystem", p) and Before("GameSaveSystem", q),
  // the order becomes CoinMoveInitSystem, CoinMoveSystem, p, the CoinChangeEvent strip,
  // CoinCollectSystem, q. GameSaveSystem itself is left out, but q still takes its position.
  for (const PipelineRow& row : table_) {
    place(row, true);
    // The filter decides on the row alone; the two place calls stay outside this condition so that
    // probes at dropped rows still run.
    if (!keep_ || keep_(row)) row.add(systems);
    place(row, false);
  }
}

}  // namespace Client
