#include "frame/ServicesInit.h"

#include "ads/AdConfig.h"
#include "ads/AdService.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/GameSaves.h"
#include "hats/HatConfig.h"
#include "kestrum/Service.h"
#include "match/GameSession.h"

namespace Client {

void ServicesInit::Awake() {
  AnalyticsInit();
  SavesInit();
  GameSessionInit();
  AdsInit();
  AttributionInit();
}

void ServicesInit::AnalyticsInit() {
  if (Kestrum::Service<engine::AnalyticsSdk>::IsRegistered() || !analyticsObject) return;
  engine::GameObject* copy = engine::GameObject::Instantiate(analyticsObject);
  copy->SetActive(true);  // templates wait inactive in the boot scene
  // The copy keeps itself alive across scene loads; the scene owns it, the locator only points.
  Kestrum::Service<engine::AnalyticsSdk>::SetUnowned(copy->GetComponent<engine::AnalyticsSdk>());
}

void ServicesInit::SavesInit() {
  if (Kestrum::Service<GameSaves>::IsRegistered()) return;
  static const HatConfig noHats;
  Kestrum::Service<GameSaves>::Set(GameSaves::Load(hatConfig ? *hatConfig : noHats).release());
}

void ServicesInit::GameSessionInit() {
  if (Kestrum::Service<GameSession>::IsRegistered()) return;
  Kestrum::Service<GameSession>::Set(new GameSession());
}

void ServicesInit::AdsInit() {
  if (Kestrum::Service<AdService>::IsRegistered()) return;
  engine::GameObject* holder = engine::GameObject::Create("AdService");
  engine::GameObject::DontDestroyOnLoad(holder);
  auto* service = holder->AddComponent<AdService>();
  // Without settings the service still runs, with ads switched off and no account key.
  static const AdConfig noAds;
  service->Init(adConfig ? *adConfig : noAds);
  // The scene owns the behaviour; the locator only points at it.
  Kestrum::Service<AdService>::SetUnowned(service);
}

void ServicesInit::AttributionInit() {
  if (Kestrum::Service<engine::AttributionSdk>::IsRegistered() || !attributionObject) return;
  engine::GameObject* copy = engine::GameObject::Instantiate(attributionObject);
  copy->SetActive(true);
  engine::GameObject::DontDestroyOnLoad(copy);
  Kestrum::Service<engine::AttributionSdk>::SetUnowned(copy->GetComponent<engine::AttributionSdk>());
}

}  // namespace Client
