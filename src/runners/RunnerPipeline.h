#pragma once
#include <functional>

#include "engine/ecs/Systems.h"

namespace Client {

// Adds the rows of the level's update pipeline that belong to the other subsystems:
// called once for every row number of the pipeline table that is not a runner row, in
// table order, at its place. A row's number also stands for the one-frame strips listed
// right before it (row 3: GameStartEvent and GameFinishEvent first; row 40: CoinChangeEvent
// first; row 44: the ad strips, then the ad systems through row 45). Row 47 stands for the
// strips after TriggerEvent at the very end (EcsUiCellClick).
using PipelineRowHook = std::function<void(engine::ecs::Systems& systems, int row)>;

// The runner mechanics' systems and strip points in their pipeline order, with `otherRows`
// filling the rows in between:
//    1 StagesInitSystem
//    8 PlayerClearControlSystem, 9 PlayerControlSystem, 11 PlayerNewStageSystem
//    - strip CharacterNewStageEvent
//   17 Character_GroundCheck_System, 18 CharacterCollisionSystem
//   (after 19) WaterRiseSystem: moves the water before the water check looks at it
//   20 CharacterWaterSystem, 21 Character_OnBlockBridge_System
//    - strip CharacterDelBlocksResult
//   22 CharacterDelBoxSystem, 23 CharacterAddBoxSystem, 24 CharactersDestroySystem,
//   25 NicknameSystem, 26 StageBlockBridge_Trigger_System, 27 BlockFallSystem,
//   28 BlockRespawnSystem
//    - strip TriggerEvent (after row 46)
void AddRunnerUpdateSystems(engine::ecs::Systems& systems, const PipelineRowHook& otherRows = {});

// The fixed-update pipeline's one system: Character_NavAgentSync_System.
void AddRunnerFixedUpdateSystems(engine::ecs::Systems& systems);

}  // namespace Client
