#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/ecs/World.h"

namespace engine {
class Transform;
}

namespace Client::EcsComponentExtension {

// Coins per reward flight.
inline constexpr std::int32_t kRewardCoinCount = 8;

// The one way to reward coins: eight coins fly from `position` (a point of the interface, in
// canvas units) to the coin counter and credit `amount` to the balance as they land.
void AddCoins(engine::ecs::World& world, std::int32_t amount, const glm::vec3& position);
// The same, from where the interface element `from` is drawn (its pivot, UiRect::canvasPosition).
void AddCoins(engine::ecs::World& world, std::int32_t amount, const engine::Transform* from);

}  // namespace Client::EcsComponentExtension
