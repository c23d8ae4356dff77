/*
 * Fixes the order in which the runner systems run within an update, with gaps filled by the
 * caller's hook. Order carries meaning here: a OneFrame strip clears its component at that point,
 * so its place decides which systems still see the data.
 */
#include "runners/RunnerPipeline.h"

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

namespace Client {

void AddRunnerUpdateSystems(engine::ecs::Systems& s, const PipelineRowHook& otherRows) {
  // Both ends are included: rows(2, 7) calls the hook six times, and rows(10, 10) once. Without a
  // hook the gaps stay empty, since calling an empty std::function would throw.
  const auto rows = [&](int from, int to) {
    if (!otherRows) return;
    for (int row = from; row <= to; ++row) otherRows(s, row);
  };
  s.Add<Systems::StagesInitSystem>();  // 1
  rows(2, 7);
  // Comes before row 9, so a runner told to stop loses PlayerControl before steering runs in that
  // frame.
  s.Add<Systems::PlayerClearControlSystem>();  // 8
  s.Add<Systems::PlayerControlSystem>();        // 9
  rows(10, 10);
  s.Add<Systems::PlayerNewStageSystem>();  // 11
  rows(12, 16);
  // An event raised after this point survives into the next frame, where row 11 reads it before it
  // is cleared here.
  s.OneFrame<CharacterNewStageEvent>();
  s.Add<Systems::Character_GroundCheck_System>();  // 17
  s.Add<Systems::CharacterCollisionSystem>();      // 18
  rows(19, 19);
  s.Add<Systems::WaterRiseSystem>();
  s.Add<Systems::CharacterWaterSystem>();            // 20
  s.Add<Systems::Character_OnBlockBridge_System>();  // 21
  // Old results go just before the next removal, so a result stays readable through the rest of
  // its frame and up to row 21 of the next.
  s.OneFrame<CharacterDelBlocksResult>();
  s.Add<Systems::CharacterDelBoxSystem>();            // 22
  s.Add<Systems::CharacterAddBoxSystem>();            // 23
  s.Add<Systems::CharactersDestroySystem>();          // 24
  s.Add<Systems::NicknameSystem>();                   // 25
  s.Add<Systems::StageBlockBridge_Trigger_System>();  // 26
  s.Add<Systems::BlockFallSystem>();                  // 27
  s.Add<Systems::BlockRespawnSystem>();               // 28
  rows(29, 46);
  // Cleared near the end, so that contacts gathered since the last update are visible to the rows
  // before it.
  s.OneFrame<TriggerEvent>();
  rows(47, 47);
}

void AddRunnerFixedUpdateSystems(engine::ecs::Systems& s) { s.Add<Systems::Character_NavAgentSync_System>(); }

}  // namespace Client
