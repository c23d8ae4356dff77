#pragma once
#include "ads/AdService.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/GameSaves.h"
#include "kestrum/Service.h"
#include "match/GameSession.h"
#include "sound/SoundService.h"
#include "support/EngineStateSupport.h"

namespace testsupport {

// Forgets every process-wide service the boot scene registers, so each test boots afresh.
inline void ResetGameServices() {
  Kestrum::Service<Client::GameSaves>::Reset();
  Kestrum::Service<Client::GameSession>::Reset();
  Kestrum::Service<Client::AdService>::Reset();
  Kestrum::Service<engine::AnalyticsSdk>::Reset();
  Kestrum::Service<engine::AttributionSdk>::Reset();
  Kestrum::Service<Client::SoundService>::Reset();
}

// The one reset of a game test's set-up and tear-down: the engine's state (scenes first, so
// the services' scene objects go with them), then the game's services.
inline void ResetProcessState(LogMode log = LogMode::Loud) {
  ResetEngineState(log);
  ResetGameServices();
}

}  // namespace testsupport
