#pragma once
#include <cstdint>
#include <memory>
#include <optional>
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
// service for the whole process and written back whenever a stored value changed (and on
// every save request). A member is null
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
  // Writes the record as the save "gs", unless the file on disk was left unread at load
  // (CanSave false): that file is never saved over.
  Kestrum::SaveResult Save() const;
  // False while a save file that could not be read lies in place: this session keeps its
  // progress in memory only.
  bool CanSave() const { return !loadReport.KeepsFileInPlace(); }
  // True when the stored values differ from those of the last successful save (or load).
  bool HasUnsavedChanges() const;
  // Saves when something stored changed since the last save; false only when a needed
  // save failed (the reason in `error`).
  bool SaveIfChanged(std::string& error) const;

  // Not persisted: what reading the file at boot gave.
  Kestrum::LoadReport loadReport;

  static constexpr std::string_view kNrbfClass = "Client.GameSaves";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& graph) const;
  // The record as stored, members that are null in the file stay null.
  static std::unique_ptr<GameSaves> FromNrbf(const Kestrum::NrbfClassView& view);
  // Member types of all saved classes, for files whose records carry none.
  static const std::vector<Kestrum::NrbfClassLayout>& NrbfLayouts();

 private:
  // Everything the file stores, in comparable form, except MoneyService.isDirty: that flag
  // follows the coin labels, and a change of it alone is no progress worth a write.
  struct Stored {
    std::optional<std::vector<std::int32_t>> levelSeq;
    std::int32_t currentLevel = 0;
    std::int32_t coins = 0;
    bool isVibroActive = true;
    std::uint64_t tutorial1DateTime = 0;
    std::vector<int> openHats;
    std::int32_t currentHatId = -1;
    std::int32_t amount = 0;
    bool operator==(const Stored&) const = default;
  };
  Stored Snapshot() const;
  void RememberSaved() const;

  mutable std::optional<Stored> _saved;
};

}  // namespace Client
