/*
 * Works out each frame whether the action behind each UIButtonCoin is available and restyles the
 * button when the answer changes. Init finds the style and applies the first look; after that the
 * Active and Passive states remember the last answer, so the material is set only on a switch
 * between them. The buttons' makers choose which conditions count through the flags.
 */
#include "hats/UI_ButtonCoinSystem.h"

#include "ads/AdService.h"
#include "engine/scene/GameObject.h"
#include "hats/HatComponents.h"
#include "hats/SkinService.h"
#include "hats/UIButtonStyle.h"
#include "wallet/MoneyService.h"

namespace Client::Systems {

void UI_ButtonCoinSystem::Inject(const engine::ecs::Injector& in) {
  _adService = in.Get<AdService>();
  _moneyService = in.Get<MoneyService>();
  _skinService = in.Get<SkinService>();
  _filter = &world->Filter<UIButtonCoin>().End();
}

bool UI_ButtonCoinSystem::IsEnabled(const UIButtonCoin& button, bool adReady) const {
  // Without a wallet a coin button stays grey, whereas a missing SkinService on the next line does
  // not disable anything.
  if (button.isCoinHandle && !(_moneyService && _moneyService->IsSuffices(button.coinValue))) return false;
  if (button.isSkinHatsAllOpenHandle && _skinService && _skinService->isHatsAllOpen) return false;
  // Ad readiness matters only to buttons that ask for it; the others are enabled once the checks
  // above pass.
  return adReady || !button.isRewardedAdHandle;
}

void UI_ButtonCoinSystem::Run() {
  const bool adReady = _adService && _adService->IsRewardedAdReady();  // asked once per frame
  for (const engine::ecs::Entity e : *_filter) {
    auto& button = world->Get<UIButtonCoin>(e);
    const bool enabled = IsEnabled(button, adReady);
    switch (button.state) {
      case UIButtonCoin::State::Init: {
        engine::GameObject* object = button.gameObject.get();
        button.buttonStyle = object ? object->GetComponent<UIButtonStyle>() : nullptr;
        if (UIButtonStyle* style = button.buttonStyle.get()) style->SetDefaultOrGrayState(enabled);
        // The state advances even when the object has no style, so the lookup is made once and not
        // repeated each frame.
        button.SetState(enabled ? UIButtonCoin::State::Active : UIButtonCoin::State::Passive);
        break;
      }
      case UIButtonCoin::State::Active:
        if (!enabled) {
          if (UIButtonStyle* style = button.buttonStyle.get()) style->SetMaterial(style->grayscaleMaterial);
          button.SetState(UIButtonCoin::State::Passive);
        }
        break;
      case UIButtonCoin::State::Passive:
        if (enabled) {
          if (UIButtonStyle* style = button.buttonStyle.get()) style->SetMaterial(nullptr);
          button.SetState(UIButtonCoin::State::Active);
        }
        break;
    }
  }
}

}  // namespace Client::Systems
