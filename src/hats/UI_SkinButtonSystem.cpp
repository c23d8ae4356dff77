/*
 * Shows a badge on the lobby's hat button while the player can buy a hat, meaning the balance
 * covers the shop's price and a closed hat is left. Each UISkinButton entity remembers the last
 * answer in isNoteState, so the scene is touched only on a change.
 */
#include "hats/UI_SkinButtonSystem.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiButton.h"
#include "frame/CanvasView.h"
#include "hats/SkinService.h"
#include "hats/UI_HatScreenSystem.h"
#include "match/MatchComponents.h"
#include "wallet/MoneyService.h"

namespace Client::Systems {

void UI_SkinButtonSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _moneyService = in.Get<MoneyService>();
  _skinService = in.Get<SkinService>();
  _filter = &world->Filter<UISkinButton>().End();
}

void UI_SkinButtonSystem::Run() {
  if (!_moneyService || !_skinService) return;
  for (const engine::ecs::Entity e : *_filter) {
    auto& button = world->Get<UISkinButton>(e);
    if (!button.isInit) {
      // Hidden once before the first comparison; the check below can show it again in the same
      // run.
      SetBadgeActive(false);
      button.isInit = true;
    }
    // Uses the shop's own price constant, so the badge and the coin purchase agree on what is
    // affordable.
    const bool canBuy = _moneyService->IsSuffices(UI_HatScreenSystem::kHatPrice) && !_skinService->isHatsAllOpen;
    // The badge object is touched only when the answer changes.
    if (button.isNoteState && !canBuy) {
      button.isNoteState = false;
      SetBadgeActive(false);
    } else if (!button.isNoteState && canBuy) {
      button.isNoteState = true;
      SetBadgeActive(true);
    }
  }
}

void UI_SkinButtonSystem::SetBadgeActive(bool v) const {
  const LobbyScreen* lobby = _canvasView ? _canvasView->startScreen : nullptr;
  const engine::UiButton* hatButton = lobby ? lobby->skinButton : nullptr;
  // A button with too few children has no badge, and the call does nothing.
  if (!hatButton || hatButton->transform()->childCount() <= kBadgeChild) return;
  hatButton->transform()->GetChild(kBadgeChild)->gameObject()->SetActive(v);
}

}  // namespace Client::Systems
