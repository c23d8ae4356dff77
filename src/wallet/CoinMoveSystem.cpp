/*
 * Turns each CoinsAddOfWorldCmd into a group of coin objects flying to the counter, and each
 * arrival into a CoinMoverFinishEvent carrying that coin's part of the reward. A run first clears
 * the arrival events of the previous run, then moves the coins in flight, then starts new flights.
 * CoinCollectSystem credits the events, so it has to run once between two runs of this system. A
 * request that cannot fly becomes an arrival event at once, so its amount takes the same way to
 * the balance.
 */
#include "wallet/CoinMoveSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "sound/SoundComponents.h"
#include "wallet/WalletComponents.h"

namespace Client::Systems {
namespace {

// Coins live in the interface, where points are canvas units: an element's point is its
// pivot as drawn. An object without a rectangle uses its transform instead.
glm::vec2 InterfacePoint(const engine::Transform& t) {
  if (const auto* rect = t.gameObject()->GetComponent<engine::UiRect>()) return rect->canvasPosition();
  return glm::vec2(t.position());
}

void PlaceAt(engine::Transform& t, glm::vec2 point) {
  if (auto* rect = t.gameObject()->GetComponent<engine::UiRect>()) {
    rect->SetCanvasPosition(point);
  } else {
    t.SetLocalPosition(glm::vec3(point, 0));
  }
}

// A point of the level as seen on the interface: through the main camera onto the screen,
// then back through the interface's camera, or onto the canvas when it overlays the screen.
glm::vec2 ProjectToInterface(const CoinMoverComponent& mover, const glm::vec3& worldPoint) {
  const engine::Camera* main = mover.mainCamera.get();
  // The mover's camera handle can be empty, so the current main camera stands in.
  if (!main) main = engine::Camera::main();
  if (!main) {
    engine::Log::Error("Coins| no main camera to place the coins; they start at the reward's x and y");
    return glm::vec2(worldPoint);
  }
  const glm::vec3 screen = main->WorldToScreenPoint(worldPoint);
  if (const engine::Camera* ui = mover.uiCamera.get()) return glm::vec2(ui->ScreenToWorldPoint(screen));
  const engine::Transform* parent = mover.parent.get();
  const engine::Canvas* canvas = parent ? parent->gameObject()->GetComponentInParent<engine::Canvas>() : nullptr;
  // With no canvas above the parent the screen point is used unconverted.
  return canvas ? canvas->ScreenToCanvas(glm::vec2(screen)) : glm::vec2(screen);
}

bool CanFly(const CoinMoverComponent& mover, int id) {
  // The id indexes both lists, so its range is tested before the elements themselves are looked
  // at.
  return id >= 0 && id < static_cast<int>(mover.prefabs.size()) && id < static_cast<int>(mover.targetPositions.size()) &&
         mover.prefabs[id] && mover.targetPositions[id] && mover.parent;
}

void Land(engine::ecs::World& world, std::int32_t amount, std::int32_t id) {
  auto& finish = world.Add<CoinMoverFinishEvent>(world.NewEntity());
  finish.amount = amount;
  finish.id = id;
}

}  // namespace

void CoinMoveSystem::Inject(const engine::ecs::Injector&) {
  _finishFilter = &world->Filter<CoinMoverFinishEvent>().End();
  _moverFilter = &world->Filter<CoinMoverComponent>().End();
  _coinFilter = &world->Filter<CoinMoveComponent>().End();
  _requestFilter = &world->Filter<CoinsAddOfWorldCmd>().End();
}

void CoinMoveSystem::Run() {
  // The previous run's arrivals have been credited by now.
  for (const engine::ecs::Entity e : *_finishFilter) world->Del<CoinMoverFinishEvent>(e);

  const float dt = engine::Time::smoothDeltaTime;
  for (const engine::ecs::Entity e : *_moverFilter) {
    auto& mover = world->Get<CoinMoverComponent>(e);
    // Moving comes before starting, so new coins stay at their start point until the next run.
    MoveCoins(mover, dt);
    StartFlights(mover);
  }
}

void CoinMoveSystem::MoveCoins(CoinMoverComponent& mover, float dt) {
  for (const engine::ecs::Entity e : *_coinFilter) {
    auto& coin = world->Get<CoinMoveComponent>(e);
    coin.time += dt;
    // Time is negative while a coin waits for its turn; the clamp keeps it between start and
    // target whatever the curve returns.
    const float k = std::clamp(mover.moveCurve.Evaluate(coin.time), 0.0f, 1.0f);
    engine::Transform* t = coin.transform.get();
    if (t) PlaceAt(*t, glm::mix(coin.startPosition, coin.targetPosition, k));
    // The flight ends when the coin's time reaches 1, one second after its own delay has passed.
    if (coin.time < 1) continue;
    if (t) engine::GameObject::Destroy(t->gameObject());
    // Done even if the coin's object is already gone, so its share is not lost, and before
    // DelEntity, since the coin's fields are read here.
    Land(*world, coin.amount, coin.id);
    world->DelEntity(e);
  }
}

void CoinMoveSystem::StartFlights(CoinMoverComponent& mover) {
  for (const engine::ecs::Entity e : *_requestFilter) {
    // Copied, not referenced, because the entity is deleted on the next line and the request is
    // used until the end of the loop body.
    const CoinsAddOfWorldCmd request = world->Get<CoinsAddOfWorldCmd>(e);
    world->DelEntity(e);
    if (!CanFly(mover, request.id)) {
      // Without a coin look or a destination the reward still reaches the balance, at once.
      engine::Log::Error("Coins| no coin look or destination for id {}; {} coins credited without a flight",
                         request.id, request.amount);
      Land(*world, request.amount, request.id);
      continue;
    }
    // One sound for the whole flight; the landings have their own.
    EcsSoundExtension::PlaySound(*world, SoundId::CoinFlight);
    const glm::vec2 start = request.space == CoinsAddOfWorldCmd::Space::World
                                ? ProjectToInterface(mover, request.position)
                                : glm::vec2(request.position);
    // At least one coin, which also keeps the division below from dividing by zero.
    const int n = std::max(1, request.countCoins);
    const std::int32_t share = request.amount / n;
    // What the integer division leaves over: 100 over 8 coins gives a share of 12 and a rest of 4.
    const std::int32_t rest = request.amount - share * n;
    // Read once per request, so these coins do not follow a counter that moves during the flight.
    const glm::vec2 target = InterfacePoint(*mover.targetPositions[request.id]);
    const engine::GameObject* prefab = mover.prefabs[request.id]->gameObject();
    for (int i = 0; i < n; ++i) {
      const engine::ecs::Entity coinEntity = world->NewEntity();
      auto& coin = world->Add<CoinMoveComponent>(coinEntity);
      coin.targetPosition = target;
      // Each coin starts at a random point within kStartSpread of the start, so they do not lie on
      // top of each other.
      coin.startPosition = start + engine::Random::InsideUnitCircle() * kStartSpread;
      engine::GameObject* object = engine::GameObject::Instantiate(prefab, mover.parent.get());
      object->transform()->SetRotation(instantiateRotation);
      PlaceAt(*object->transform(), coin.startPosition);
      coin.transform = object->transform();
      // The first coin leaves at once and each later one kCoinDelay after the one before it.
      coin.time = -kCoinDelay * static_cast<float>(i);
      // The first coin carries the rest so that the parts add up to the reward: 16 + 7 * 12 = 100.
      // A reward of 5 over 8 coins lands whole with the first, and the others bring 0.
      coin.amount = share + (i == 0 ? rest : 0);
      coin.id = request.id;
    }
  }
}

}  // namespace Client::Systems
