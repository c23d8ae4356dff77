/*
 * Both overloads end in one CoinsAddOfWorldCmd on a new entity, given in canvas space with id 0,
 * which CoinMoveSystem picks up when it runs; nothing is credited here.
 */
#include "wallet/AddCoins.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiRect.h"
#include "wallet/WalletComponents.h"

namespace Client::EcsComponentExtension {

void AddCoins(engine::ecs::World& world, std::int32_t amount, const glm::vec3& position) {
  auto& cmd = world.Add<CoinsAddOfWorldCmd>(world.NewEntity());
  cmd.space = CoinsAddOfWorldCmd::Space::CameraCanvas;
  cmd.position = position;
  cmd.amount = amount;
  cmd.countCoins = kRewardCoinCount;
  cmd.id = 0;
}

void AddCoins(engine::ecs::World& world, std::int32_t amount, const engine::Transform* from) {
  // Without a source element the coins start from point (0, 0).
  glm::vec2 point{0};
  if (from) {
    const auto* rect = from->gameObject()->GetComponent<engine::UiRect>();
    point = rect ? rect->canvasPosition() : glm::vec2(from->position());
  }
  AddCoins(world, amount, glm::vec3(point, 0));
}

}  // namespace Client::EcsComponentExtension
