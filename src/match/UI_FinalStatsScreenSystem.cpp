/*
 * Runs the results screen from opening to leaving. After one frame in which clicks are ignored, a
 * click on either button requests an ad, and the coins are paid only when a result for that ad
 * arrives. Paying moves the record to Destroy, where it waits kLeaveSeconds before requesting a
 * level and deleting itself. Without a view the same states run, only nothing is drawn.
 */
#include "match/UI_FinalStatsScreenSystem.h"

#include <string>

#include "ads/AdComponents.h"
#include "ads/EcsSystemsExtension.h"
#include "engine/core/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EcsUiEvents.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "frame/CanvasView.h"
#include "hats/HatComponents.h"
#include "levels/LevelComponents.h"
#include "match/LeaderboardService.h"
#include "match/MatchComponents.h"
#include "match/Visibility.h"
#include "wallet/AddCoins.h"

namespace Client::Systems {

using State = FinalStatsScreen::State;

namespace {

// Labels are optional in the view, so a missing one is skipped.
void SetText(engine::UiLabel* label, const std::string& text) {
  if (label) label->text = text;
}

void HideButtons(View::FinalStatsScreen* view) {
  if (!view) return;
  Visibility::SetShown(view->rvButton, false);
  Visibility::SetShown(view->coinButton, false);
}

}  // namespace

void UI_FinalStatsScreenSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _leaderboardService = in.Get<LeaderboardService>();
  _screens = &world->Filter<FinalStatsScreen>().End();
  _interstitialResults = &world->Filter<AdInterstitialResult>().End();
  _rewardedResults = &world->Filter<AdRewardedResult>().End();
  _clicks = &world->Filter<engine::EcsUiClickEvent>().End();
}

void UI_FinalStatsScreenSystem::Run() {
  View::FinalStatsScreen* view = _canvasView ? _canvasView->finalStatsScreen : nullptr;
  for (const engine::ecs::Entity e : *_screens) {
    FinalStatsScreen& screen = world->Get<FinalStatsScreen>(e);
    screen.stateTime += engine::Time::deltaTime;
    switch (screen.state) {
      case State::Init:
        Open(screen, view);
        // SetState also clears subState, which gives Run its one frame without clicks.
        screen.SetState(State::Run);
        break;
      case State::Run:
        if (screen.subState == 0) {
          screen.subState = 1;  // one frame in which clicks are not read yet
        } else if (screen.subState == 1) {
          TakeChoice(screen);
          // Results are read after the clicks, so when a failed rewarded ad frees the choice
          // again, a new click counts from the next frame on.
          PayOnAdResults(screen, view);
        }
        break;
      case State::Destroy:
        if (screen.stateTime > kLeaveSeconds) Leave(e, screen);
        break;
    }
  }
}

void UI_FinalStatsScreenSystem::Open(FinalStatsScreen& screen, View::FinalStatsScreen* view) {
  if (_canvasView) {
    _canvasView->DisablePopups();
    _canvasView->DisableAllScreens();
    // The race's runner count means nothing on the results screen.
    if (_canvasView->playerCounterPopup) Visibility::SetShown(_canvasView->playerCounterPopup, false);
  }
  // playerPlaceId counts from 0, so a stored 2 is shown as place 3. Without the service the label
  // says 1.
  const int place = (_leaderboardService ? _leaderboardService->playerPlaceId : 0) + 1;
  // Must be set before the labels below use it; with a reward of 100 and a multiplier of 3 they
  // would read x3 and 300.
  screen.rewardAdMultiplier = kRewardAdMultiplier;
  if (view) {
    Visibility::SetShown(view, true);
    Visibility::SetShown(view->rvButton, true);
    Visibility::SetShown(view->coinButton, true);
    Visibility::SetShown(view->winState, screen.isWin);
    Visibility::SetShown(view->failState, !screen.isWin);
    SetText(view->placeLabel, "PLACE: " + std::to_string(place));
    SetText(view->rewardLabel, std::to_string(screen.reward));
    SetText(view->rvButtonMultiplierLabel, "x" + std::to_string(screen.rewardAdMultiplier));
    SetText(view->rvButtonLabel, std::to_string(screen.reward * screen.rewardAdMultiplier));
    SetText(view->coinButtonLabel, "COLLECT " + std::to_string(screen.reward));
  }

  const engine::ecs::Entity buttonEntity = world->NewEntity();
  UIButtonCoin& button = world->Get<UIButtonCoin>(buttonEntity);
  button.isRewardedAdHandle = true;
  button.gameObject = view && view->rvButton ? view->rvButton->gameObject() : nullptr;
  // Kept in packed form so that Leave can find this record and remove it together with the screen.
  screen.rvButtonEntity = world->Pack(buttonEntity);
}

// Both choices go through an ad: the coin button asks for an interstitial, the other for a
// rewarded one. Clicks on other widgets are passed over.
void UI_FinalStatsScreenSystem::TakeChoice(FinalStatsScreen& screen) {
  for (const engine::ecs::Entity e : *_clicks) {
    // Checked before each click, so two clicks in one frame still request a single ad.
    if (screen.isExitClick) break;
    const std::string& widget = world->Get<engine::EcsUiClickEvent>(e).widgetName;
    if (widget == kCoinWidget) {
      EcsSystemsExtension::SetAdInterShow(*world, interName);
      screen.isExitClick = true;
    } else if (widget == kRewardedWidget) {
      EcsSystemsExtension::SetAdRvShow(*world, kRewardedSender);
      screen.isExitClick = true;
    }
  }
}

void UI_FinalStatsScreenSystem::PayOnAdResults(FinalStatsScreen& screen, View::FinalStatsScreen* view) {
  // The presence of a result under this sender name is enough here: the base reward is paid
  // without looking at how the ad ended.
  if (EcsSystemsExtension::HasSender(*world, *_interstitialResults, interName)) {
    Pay(screen, view, screen.reward);
    return;
  }
  for (const engine::ecs::Entity e : *_rewardedResults) {
    const AdRewardedResult& result = world->Get<AdRewardedResult>(e);
    // Other places may show rewarded ads too; only a result for this screen's own request may pay
    // here.
    if (result.senderName != kRewardedSender) continue;
    if (result.isComplete) {
      const int amount = screen.rewardAdMultiplier * screen.reward;
      if (view) SetText(view->rewardLabel, std::to_string(amount));
      Pay(screen, view, amount);
      // Leaving at once keeps a second result in the same frame from paying again.
      return;
    }
    // The ad was not available or not watched to the end: nothing is paid, and the player
    // may choose again instead of being stuck on a screen that accepts no click.
    screen.isExitClick = false;
  }
}

void UI_FinalStatsScreenSystem::Pay(FinalStatsScreen& screen, View::FinalStatsScreen* view, int amount) {
  HideButtons(view);
  // The coins start where the results screen's coin picture is drawn.
  EcsComponentExtension::AddCoins(*world, amount, view ? view->coinImage : nullptr);
  // Results are read only in Run, so this change is what limits the screen to one payment. It also
  // zeroes stateTime, so the wait before leaving starts now.
  screen.SetState(State::Destroy);
}

// A win asks for the next level, a loss for the current one again.
void UI_FinalStatsScreenSystem::Leave(engine::ecs::Entity e, const FinalStatsScreen& screen) {
  engine::ecs::World& w = *world;
  engine::ecs::Entity button = engine::ecs::kNoEntity;
  // Unpack fails when the button record is already gone, and the deletion is then skipped.
  if (w.Unpack(screen.rvButtonEntity, button)) w.DelEntity(button);
  if (screen.isWin) {
    w.Get<LevelNextCmd>(w.NewEntity());
  } else {
    w.Get<LevelLoadCurrentCmd>(w.NewEntity());
  }
  // Comes last because screen refers to a component of this entity, and isWin is read from it
  // above.
  w.DelEntity(e);
}

}  // namespace Client::Systems
