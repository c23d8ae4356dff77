/*
 * Init creates the mover entity that CoinMoveSystem works through, filled from the scene's coin
 * settings, and Run turns a key press into a test reward that takes the same path as a real one.
 */
#include "wallet/CoinMoveInitSystem.h"

#include "engine/input/Input.h"
#include "frame/DevShortcuts.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "frame/SceneData.h"
#include "wallet/CoinMoverView.h"
#include "wallet/WalletComponents.h"

namespace Client::Systems {
namespace {

// The test reward of key G: 100 coins from a point of the level.
constexpr glm::vec3 kTestRewardPosition{28.01f, 0, 4};
constexpr std::int32_t kTestRewardAmount = 100;
constexpr std::int32_t kTestRewardCoins = 8;

}  // namespace

void CoinMoveInitSystem::Inject(const engine::ecs::Injector& in) { _sceneData = in.Get<SceneData>(); }

void CoinMoveInitSystem::Init() {
  // Created even when there are no coin settings, because CoinMoveSystem handles requests only
  // while going through movers.
  auto& mover = world->Add<CoinMoverComponent>(world->NewEntity());
  mover.mainCamera = engine::Camera::main();
  const CoinMoverView* view = _sceneData ? _sceneData->coinMoverView : nullptr;
  if (!view) return;  // no coin settings: rewards are credited without a flight
  mover.parent = view->parent;
  mover.moveCurve = view->moveCurve;
  mover.uiCamera = view->uiCamera;
  // A request's id indexes both this list and the targets below, so their order in the settings
  // must agree.
  for (engine::Transform* prefab : view->prefabs) mover.prefabs.emplace_back(prefab);
  for (engine::Transform* target : view->targetPositions) mover.targetPositions.emplace_back(target);
}

void CoinMoveInitSystem::Run() {
  if (!DevShortcuts::KeyDown(engine::Key::G)) return;
  auto& cmd = world->Add<CoinsAddOfWorldCmd>(world->NewEntity());
  // World space sends the point through the camera projection, which rewards from AddCoins skip.
  cmd.space = CoinsAddOfWorldCmd::Space::World;
  cmd.position = kTestRewardPosition;
  cmd.amount = kTestRewardAmount;
  cmd.countCoins = kTestRewardCoins;
  cmd.id = 0;
}

}  // namespace Client::Systems
