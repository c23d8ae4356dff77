#pragma once
#include <string>
#include <string_view>

#include "engine/ecs/Filter.h"
#include "engine/ecs/World.h"

namespace Client::EcsSystemsExtension {

// Asks for an interstitial: a new entity with an AdInterstitialShowCmd {senderName}.
void SetAdInterShow(engine::ecs::World& world, const std::string& senderName);
// Asks for a rewarded ad: a new entity with an AdRewardedShowCmd {senderName}.
void SetAdRvShow(engine::ecs::World& world, const std::string& senderName);
// True when an entity of `interstitialResults` (a filter over AdInterstitialResult of
// `world`) holds a result for `senderName` (exact, case-sensitive match); false for an
// empty filter.
bool HasSender(engine::ecs::World& world, engine::ecs::Filter& interstitialResults, std::string_view senderName);

}  // namespace Client::EcsSystemsExtension
