#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "kestrum/DateTime.h"
#include "kestrum/NrbfClassView.h"
#include "kestrum/NrbfGraph.h"

namespace Client {

// Settings and statistics of the player, persisted as the gameStats member of the save
// record. A new record has the first-start values.
struct GameStats {
  // Stored and loaded only: the coin balance lives in MoneyService.
  std::int32_t coins = 0;
  // Vibration switched on.
  bool isVibroActive = true;
  // Stored and loaded only.
  Kestrum::DateTime tutorial1DateTime;

  static constexpr std::string_view kNrbfClass = "Client.GameStats";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& graph) const;
  static std::unique_ptr<GameStats> FromNrbf(const Kestrum::NrbfClassView& view);
};

}  // namespace Client
