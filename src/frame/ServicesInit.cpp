#include "frame/ServicesInit.h"

#include "ads/AdConfig.h"
#include "ads/AdOverlay.h"
#include "ads/AdService.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/DisplaySettings.h"
#include "frame/GameSaves.h"
#include "hats/HatConfig.h"
#include "kestrum/Service.h"
#include "match/GameSession.h"
#include "sound/SoundService.h"

namespace Client {

void ServicesInit::Awake() {
  AnalyticsInit();
  SavesInit();
  GameSessionInit();
  AdsInit();
  AttributionInit();
  SoundInit();
  DisplayInit();
}

void ServicesInit::AnalyticsInit() {
  if (Kestrum::Service<engine::AnalyticsSdk>::IsRegistered() || !analyticsObject) return;
  engine::GameObject* copy = engine::GameObject::Instantiate(analyticsObject);
  copy->SetActive(true);  // templates wait inactive in the boot scene
  // The copy keeps itself alive across scene loads; the scene owns it, the locator watches it.
  Kestrum::Service<engine::AnalyticsSdk>::SetSceneOwned(copy->GetComponent<engine::AnalyticsSdk>());
  engine::Log::Info("Services| analytics");
}

void ServicesInit::SavesInit() {
  if (Kestrum::Service<GameSaves>::IsRegistered()) return;
  static const HatConfig noHats;
  Kestrum::Service<GameSaves>::Set(GameSaves::Load(hatConfig ? *hatConfig : noHats));
  engine::Log::Info("Services| saves");
}

void ServicesInit::GameSessionInit() {
  if (Kestrum::Service<GameSession>::IsRegistered()) return;
  Kestrum::Service<GameSession>::Set(std::make_unique<GameSession>());
  engine::Log::Info("Services| session");
}

void ServicesInit::AdsInit() {
  if (Kestrum::Service<AdService>::IsRegistered()) return;
  engine::GameObject* holder = engine::GameObject::Create("AdService");
  engine::GameObject::DontDestroyOnLoad(holder);
  auto* service = holder->AddComponent<AdService>();
  // Without settings the service still runs, with ads switched off and no account key.
  static const AdConfig noAds;
  service->Init(adConfig ? *adConfig : noAds);
  // The scene owns the behaviour; the locator watches it.
  Kestrum::Service<AdService>::SetSceneOwned(service);
  // What the player sees of a shown ad and of the mediation debugger.
  AdOverlay::Create();
  engine::Log::Info("Services| ads");
}

// The sounds are made and the sound settings read before the first level plays anything.
void ServicesInit::SoundInit() {
  if (Kestrum::Service<SoundService>::IsRegistered()) return;
  Kestrum::Service<SoundService>::Set(std::make_unique<SoundService>());
}

// The display settings are read (and the runners' palette chosen) before the first level is built.
void ServicesInit::DisplayInit() {
  if (Kestrum::Service<DisplayOptions>::IsRegistered()) return;
  Kestrum::Service<DisplayOptions>::Set(std::make_unique<DisplayOptions>());
}

void ServicesInit::AttributionInit() {
  if (Kestrum::Service<engine::AttributionSdk>::IsRegistered() || !attributionObject) return;
  engine::GameObject* copy = engine::GameObject::Instantiate(attributionObject);
  copy->SetActive(true);
  engine::GameObject::DontDestroyOnLoad(copy);
  Kestrum::Service<engine::AttributionSdk>::SetSceneOwned(copy->GetComponent<engine::AttributionSdk>());
  engine::Log::Info("Services| attribution");
}

}  // namespace Client
