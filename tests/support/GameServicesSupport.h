#pragma once
#include "ads/AdService.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "frame/GameSaves.h"
#include "kestrum/Service.h"
#include "match/GameSession.h"

namespace testsupport {

// Forgets every process-wide service the boot scene registers, so each test boots afresh.
inline void ResetGameServices() {
  Kestrum::Service<Client::GameSaves>::Reset();
  Kestrum::Service<Client::GameSession>::Reset();
  Kestrum::Service<Client::AdService>::Reset();
  Kestrum::Service<engine::AnalyticsSdk>::Reset();
  Kestrum::Service<engine::AttributionSdk>::Reset();
}

}  // namespace testsupport
