#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "frame/GameStats.h"
#include "hats/HatConfig.h"
#include "hats/SkinService.h"
#include "kestrum/NrbfClassView.h"
#include "kestrum/NrbfGraph.h"
#include "kestrum/SaveBin.h"
#include "levels/LevelState.h"
#include "wallet/MoneyService.h"

namespace Client {

// The persisted root: all the player's state in one record, loaded once at boot, kept as a
// service for the whole process and written back on every save request. A member is null
// only between reading a file and Load filling in the defaults.
class GameSaves {
 public:
  static constexpr const char* kSaveName = "gs";

  std::unique_ptr<Systems::LevelState> levelState;
  std::unique_ptr<GameStats> gameStats;
  std::unique_ptr<SkinService> skinService;
  std::unique_ptr<MoneyService> moneyService;

  // Reads the save (or starts from nothing when there is none or it cannot be read), gives
  // every missing member its first-start values and completes the hats against
  // `hatConfig`, which must outlive the result. Never null.
  static std::unique_ptr<GameSaves> Load(const HatConfig& hatConfig);
  // Writes the record as the save "gs".
  Kestrum::SaveResult Save() const;

  static constexpr std::string_view kNrbfClass = "Client.GameSaves";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& graph) const;
  // The record as stored, members that are null in the file stay null.
  static std::unique_ptr<GameSaves> FromNrbf(const Kestrum::NrbfClassView& view);
  // Member types of all saved classes, for files whose records carry none.
  static const std::vector<Kestrum::NrbfClassLayout>& NrbfLayouts();
};

}  // namespace Client
