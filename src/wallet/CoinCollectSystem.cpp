#include "wallet/CoinCollectSystem.h"

#include <algorithm>
#include <cstdint>

#include "engine/input/Input.h"
#include "frame/DevShortcuts.h"
#include "frame/CanvasView.h"
#include "wallet/MoneyService.h"
#include "wallet/WalletComponents.h"

namespace Client::Systems {

void CoinCollectSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _moneyService = in.Get<MoneyService>();
  _finishFilter = &world->Filter<CoinMoverFinishEvent>().End();
}

// The first run writes the balance to the labels, whatever happened before.
void CoinCollectSystem::Init() {
  if (_moneyService) _moneyService->isDirty = true;
}

void CoinCollectSystem::Run() {
  if (!_moneyService) return;
  // Coins landing in the same frame are credited as one sum (and the labels rewritten once).
  std::int64_t landed = 0;
  for (const engine::ecs::Entity e : *_finishFilter) {
    const auto& finish = world->Get<CoinMoverFinishEvent>(e);
    if (finish.id == 0) landed += finish.amount;
  }
  if (landed >= 1) _moneyService->Add(static_cast<std::int32_t>(std::min<std::int64_t>(landed, INT32_MAX)));

  if (_moneyService->isDirty) {
    _moneyService->isDirty = false;
    if (_canvasView) _canvasView->SetCoinValue(_moneyService->amount());
    world->Add<CoinChangeEvent>(world->NewEntity());
  }

  if (DevShortcuts::KeyDown(engine::Key::Alpha9)) _moneyService->Add(kTestCoins);
}

}  // namespace Client::Systems
