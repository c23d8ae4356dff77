/*
 * Runs the shop as a small state machine on the UIHatScreen entity: Init opens the popup, Run
 * handles taps, Destroy closes it. Bought and ad-earned hats both go through UnlockRandomHat,
 * which opens the hat in SkinService and adds a PlayerSetHatCmd. PlayerSetHatSystem acts on that
 * command in the next frame, so the cells are redrawn through the needUpdate countdown and not at
 * once. Ad results are handled before the screens and do not need an open one.
 */
#include "hats/UI_HatScreenSystem.h"

#include <algorithm>
#include <string>

#include "ads/AdComponents.h"
#include "ads/EcsSystemsExtension.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EcsUiEvents.h"
#include "engine/ui/UiButton.h"
#include "frame/CanvasView.h"
#include "frame/SceneData.h"
#include "hats/HatComponents.h"
#include "hats/HatConfig.h"
#include "hats/HatPopup.h"
#include "hats/SkinButton.h"
#include "hats/SkinService.h"
#include "sound/SoundComponents.h"
#include "wallet/MoneyService.h"

namespace Client::Systems {
namespace {

constexpr const char* kBuyCoin = "hatPopup.buyCoin";
constexpr const char* kBuyAdRv = "hatPopup.buyAdRv";
constexpr const char* kClose = "hatPopup.close";
constexpr const char* kCell = "hatPopup.cell";

engine::GameObject* ObjectOf(const engine::Component* c) { return c ? c->gameObject() : nullptr; }

}  // namespace

void UI_HatScreenSystem::Inject(const engine::ecs::Injector& in) {
  _skinService = in.Get<SkinService>();
  _moneyService = in.Get<MoneyService>();
  _canvasView = in.Get<CanvasView>();
  _sceneData = in.Get<SceneData>();
  _screenFilter = &world->Filter<UIHatScreen>().End();
  _clickFilter = &world->Filter<engine::EcsUiClickEvent>().End();
  _cellClickFilter = &world->Filter<engine::EcsUiCellClick>().End();
  _rewardedFilter = &world->Filter<AdRewardedResult>().End();
}

void UI_HatScreenSystem::Run() {
  if (!_skinService) return;
  // Entities are remembered for one run only, which is enough to stop two open shops from charging
  // for the same tap.
  _taken.clear();
  // A hat earned by an ad is the player's whether or not the shop is still open: the shop
  // may have been closed while the ad played.
  const bool granted = GrantRewardedHats();
  for (const engine::ecs::Entity e : *_screenFilter) {
    auto& screen = world->Get<UIHatScreen>(e);
    screen.clickTime += engine::Time::deltaTime;
    // Not an else-if chain: Open moves the state to Run, so the opening frame goes on to the click
    // handling below.
    if (screen.state == UIHatScreen::State::Init) Open(screen);
    if (screen.state == UIHatScreen::State::Run) {
      HandleButtonClicks(screen);
      HandleCellClicks(screen);
    }
    // This also replaces the 0 set by Open, so a shop opening in the same frame draws one frame
    // later, with the new hat already on.
    if (granted) screen.needUpdate = 1;

    // A change made in this frame is drawn in the next one, after PlayerSetHatSystem (earlier
    // in the pipeline) has put the hat on; the opening frame draws at once.
    if (screen.needUpdate == 0) {
      screen.needUpdate = -1;
      RefreshCells();
    } else if (screen.needUpdate >= 1) {
      // A tap in frame N sets 1, which drops to 0 here in the same frame; frame N+1 finds 0,
      // redraws and goes back to -1.
      --screen.needUpdate;
    }

    // Comes last because Close deletes the entity that holds `screen`, which must not be touched
    // afterwards.
    if (screen.state == UIHatScreen::State::Destroy) Close(e, screen);
  }
}

void UI_HatScreenSystem::Open(UIHatScreen& screen) {
  const HatPopup* popup = _canvasView ? _canvasView->hatPopup : nullptr;
  if (popup) popup->gameObject()->SetActive(true);
  EcsSoundExtension::PlaySound(*world, SoundId::PopupOpen);
  screen.needUpdate = 0;
  screen.SetState(UIHatScreen::State::Run);

  const engine::ecs::Entity coinEntity = world->NewEntity();
  auto& coin = world->Add<UIButtonCoin>(coinEntity);
  // A recycled UIButtonCoin keeps its old price and object, so both are set here.
  coin.coinValue = kHatPrice;
  coin.gameObject = ObjectOf(popup ? popup->coinButton : nullptr);
  coin.isCoinHandle = true;
  coin.isSkinHatsAllOpenHandle = true;
  // Packed, so that Close can tell whether the button entity still exists.
  screen.coinButtonEntity = world->Pack(coinEntity);

  // The ad button does not wait for a ready ad: a tap without one answers "not complete".
  const engine::ecs::Entity rvEntity = world->NewEntity();
  auto& rv = world->Add<UIButtonCoin>(rvEntity);
  // The price is left unset: isCoinHandle stays false, so coinValue is not looked at.
  rv.gameObject = ObjectOf(popup ? popup->rvButton : nullptr);
  rv.isSkinHatsAllOpenHandle = true;
  screen.rvButtonEntity = world->Pack(rvEntity);
}

void UI_HatScreenSystem::HandleButtonClicks(UIHatScreen& screen) {
  for (const engine::ecs::Entity e : *_clickFilter) {
    // Checked per click, not per frame: an accepted click resets clickTime to 0, so further clicks
    // in the same loop are skipped too. At 0.25 s a click is ignored, at 0.35 s it is taken.
    if (screen.clickTime < kClickGuard) continue;
    const std::string& name = world->Get<engine::EcsUiClickEvent>(e).widgetName;
    if (name == kClose) {
      // Every open shop closes on the one tap.
      screen.SetState(UIHatScreen::State::Destroy);
      screen.clickTime = 0;
      continue;
    }
    if (std::find(_taken.begin(), _taken.end(), e) != _taken.end()) continue;
    if (name == kBuyCoin) {
      // The isHatsAllOpen test comes before Take, so coins leave the wallet only when there is a
      // closed hat to draw; that is why the result of UnlockRandomHat needs no check.
      if (!_moneyService || !_moneyService->IsSuffices(kHatPrice) || _skinService->isHatsAllOpen) continue;
      _moneyService->Take(kHatPrice);
      UnlockRandomHat();
      screen.needUpdate = 1;
      screen.clickTime = 0;
      _taken.push_back(e);
    } else if (name == kBuyAdRv) {
      if (_skinService->isHatsAllOpen) continue;
      // Only asks for the ad. The hat is given later by GrantRewardedHats, which recognises the
      // result by this same sender name.
      EcsSystemsExtension::SetAdRvShow(*world, kRewardedSender);
      screen.clickTime = 0;
      _taken.push_back(e);
    }
  }
}

void UI_HatScreenSystem::HandleCellClicks(UIHatScreen& screen) {
  for (const engine::ecs::Entity e : *_cellClickFilter) {
    const auto& click = world->Get<engine::EcsUiCellClick>(e);
    // Cell taps have no click guard, and taps on closed hats do nothing.
    if (click.widgetName != kCell || !_skinService->IsHatOpen(click.id)) continue;
    world->Add<PlayerSetHatCmd>(world->NewEntity()).id = click.id;
    screen.needUpdate = 1;
  }
}

bool UI_HatScreenSystem::GrantRewardedHats() {
  bool granted = false;
  for (const engine::ecs::Entity e : *_rewardedFilter) {
    const auto& result = world->Get<AdRewardedResult>(e);
    // Unfinished ads and results meant for other senders are left alone.
    if (!result.isComplete || result.senderName != kRewardedSender) continue;
    if (std::find(_taken.begin(), _taken.end(), e) != _taken.end()) continue;
    _taken.push_back(e);
    // The last closed hat may have been bought after the ad was requested, so a completed ad can
    // find nothing to open.
    if (!UnlockRandomHat()) {
      engine::Log::Info("Hats| rewarded ad completed with every hat open; nothing to unlock");
      continue;
    }
    granted = true;
  }
  return granted;
}

bool UI_HatScreenSystem::UnlockRandomHat() {
  const int id = _skinService->SetHatOpenRandom(_closedHats);
  if (id < 0) return false;
  // currentHatId is not changed here; the command lets PlayerSetHatSystem update the worn hat and
  // the model together.
  world->Add<PlayerSetHatCmd>(world->NewEntity()).id = id;
  EcsSoundExtension::PlaySound(*world, SoundId::HatBought);
  return true;
}

void UI_HatScreenSystem::RefreshCells() {
  const HatPopup* popup = _canvasView ? _canvasView->hatPopup : nullptr;
  const HatConfig* config = _sceneData ? _sceneData->hatConfig : nullptr;
  if (!popup || !config) return;
  // Catalogue and popup may differ in size: with 10 hats and 8 cells only ids 0 to 7 are drawn,
  // and surplus cells keep their look.
  const int n = std::min(static_cast<int>(config->hats.size()), popup->GetButtonsCount());
  for (int id = 0; id < n; ++id) {
    SkinButton* cell = popup->GetButton(id);
    if (!cell) continue;
    cell->SetSprite(config->hats[static_cast<size_t>(id)].sprite);
    cell->DisableStates();
    // The worn hat is also open, so it has to be tested first or it would show the owned look.
    engine::GameObject* look = id == _skinService->currentHatId ? cell->activeState
                               : _skinService->IsHatOpen(id)    ? cell->openedState
                                                                : cell->closedState;
    if (look) look->SetActive(true);
  }
  const int current = _skinService->currentHatId;
  // The range test guards the name lookup below, as currentHatId can be -1.
  const bool wearing = current >= 0 && current < static_cast<int>(config->hats.size()) && _skinService->IsHatOpen(current);
  popup->ShowPreview(wearing ? current : -1, wearing ? config->hats[static_cast<size_t>(current)].name : "NO HAT");
}

void UI_HatScreenSystem::Close(engine::ecs::Entity e, UIHatScreen& screen) {
  if (_canvasView && _canvasView->hatPopup) _canvasView->hatPopup->gameObject()->SetActive(false);
  EcsSoundExtension::PlaySound(*world, SoundId::PopupClose);
  engine::ecs::Entity button = engine::ecs::kNoEntity;
  // Unpack fails for an entity that is already gone, so neither button is deleted twice.
  if (world->Unpack(screen.rvButtonEntity, button)) world->DelEntity(button);
  if (world->Unpack(screen.coinButtonEntity, button)) world->DelEntity(button);
  world->DelEntity(e);
}

}  // namespace Client::Systems
