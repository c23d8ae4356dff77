#pragma once
#include "engine/ecs/Systems.h"

namespace Client::EcsSystemsExtension {

// Adds the ad systems at this point of a pipeline: the strip points of AdInterstitialResult
// and AdRewardedResult, then AdShowSystem and AdDebugSystem. Results made by AdShowSystem
// are thus seen by the systems after it in that frame and by those before it in the next.
// Returns the pipeline so that calls chain.
engine::ecs::Systems& AddAdSystems(engine::ecs::Systems& systems);

}  // namespace Client::EcsSystemsExtension
