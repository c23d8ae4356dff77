/*
 * Loads, defaults, compares and writes the player's save record. Load reads the file through
 * FromNrbf, fills null members, runs the hat set-up and, if a file was read, takes a snapshot of
 * the stored values. SaveIfChanged later compares a fresh snapshot with that one and calls Save on
 * a difference; Save goes through ToNrbf and renews the snapshot on success. Both conversions must
 * agree on member names.
 */
#include "frame/GameSaves.h"

#include <optional>

#include "frame/GameLibrary.h"
#include "kestrum/NrbfClassBuilder.h"

namespace Client {
namespace {

// Reads the class member `name` into `out`; a null member leaves `out` null.
template <class T>
bool ReadMember(const Kestrum::NrbfClassView& view, std::string_view name, std::unique_ptr<T>& out) {
  std::optional<Kestrum::NrbfClassView> member;
  if (!view.Class(name, T::kNrbfClass, member)) return false;
  if (!member) return true;
  out = T::FromNrbf(*member);
  return out != nullptr;
}

// A null member is written as kNrbfNoObject, which ReadMember turns back into a null pointer.
template <class T>
Kestrum::NrbfIndex WriteMember(Kestrum::NrbfGraph& graph, const std::unique_ptr<T>& member) {
  return member ? member->ToNrbf(graph) : Kestrum::kNrbfNoObject;
}

}  // namespace

std::unique_ptr<GameSaves> GameSaves::Load(const HatConfig& hatConfig) {
  Kestrum::LoadReport report;
  std::unique_ptr<GameSaves> root = Kestrum::SaveBin::Load<GameSaves>(kSaveName, &report);
  if (!root) root = std::make_unique<GameSaves>();
  // The report is attached after the fallback record exists, so CanSave also knows about a failed
  // read.
  root->loadReport = std::move(report);
  if (!root->levelState) root->levelState = std::make_unique<Systems::LevelState>();
  if (!root->gameStats) root->gameStats = std::make_unique<GameStats>();
  if (!root->skinService) root->skinService = SkinService::New();
  // Runs for loaded and new services alike, and before RememberSaved, so the snapshot holds the
  // state after Init.
  root->skinService->Init(hatConfig);
  if (!root->moneyService) root->moneyService = std::make_unique<MoneyService>();
  // What was read is on disk: only a change makes a write. A first start has nothing on
  // disk, and neither has a session after a file was moved aside, so both write at once.
  if (root->loadReport.status == Kestrum::LoadReport::Status::Loaded) root->RememberSaved();
  return root;
}

Kestrum::SaveResult GameSaves::Save() const {
  if (!CanSave())
    return Kestrum::SaveResult::Failed("the unread save file is kept in place and not saved over (" +
                                       loadReport.reason + ")");
  Kestrum::SaveResult result = Kestrum::SaveBin::Save(*this, kSaveName);
  // A failed write keeps the old snapshot, so the next SaveIfChanged tries again.
  if (result) RememberSaved();
  return result;
}

// Copies values, not pointers, so later play cannot alter a kept snapshot. A null member leaves
// the Stored defaults.
GameSaves::Stored GameSaves::Snapshot() const {
  Stored s;
  if (levelState) {
    s.levelSeq = levelState->levelSeq;
    s.currentLevel = levelState->currentLevel;
  }
  if (gameStats) {
    s.coins = gameStats->coins;
    s.isVibroActive = gameStats->isVibroActive;
    s.tutorial1DateTime = gameStats->tutorial1DateTime.raw;
  }
  if (skinService) {
    s.openHats.assign(skinService->openHats.begin(), skinService->openHats.end());
    s.currentHatId = skinService->currentHatId;
  }
  if (moneyService) s.amount = moneyService->amount();
  return s;
}

void GameSaves::RememberSaved() const { _saved = Snapshot(); }

// An empty _saved counts as changed. With amount 40 saved and 45 now this is true; back at 40,
// with the rest equal, it is false.
bool GameSaves::HasUnsavedChanges() const { return !_saved || !(*_saved == Snapshot()); }

bool GameSaves::SaveIfChanged(std::string& error) const {
  // A blocked save also returns true, so true does not prove that anything was written.
  if (!CanSave() || !HasUnsavedChanges()) return true;
  const Kestrum::SaveResult result = Save();
  if (!result) error = result.error;
  return static_cast<bool>(result);
}

Kestrum::NrbfIndex GameSaves::ToNrbf(Kestrum::NrbfGraph& graph) const {
  const std::string library(kGameLibrary);
  return Kestrum::NrbfClassBuilder(graph, std::string(kNrbfClass), library)
      .Class("levelState", std::string(Systems::LevelState::kNrbfClass), library, WriteMember(graph, levelState))
      .Class("gameStats", std::string(GameStats::kNrbfClass), library, WriteMember(graph, gameStats))
      .Class("skinService", std::string(SkinService::kNrbfClass), library, WriteMember(graph, skinService))
      .Class("moneyService", std::string(MoneyService::kNrbfClass), library, WriteMember(graph, moneyService))
      .Build();
}

std::unique_ptr<GameSaves> GameSaves::FromNrbf(const Kestrum::NrbfClassView& view) {
  auto root = std::make_unique<GameSaves>();
  // One unreadable member rejects the whole record, while a null one passes and is filled in by
  // Load.
  if (!ReadMember(view, "levelState", root->levelState) || !ReadMember(view, "gameStats", root->gameStats) ||
      !ReadMember(view, "skinService", root->skinService) || !ReadMember(view, "moneyService", root->moneyService))
    return nullptr;
  return root;
}

const std::vector<Kestrum::NrbfClassLayout>& GameSaves::NrbfLayouts() {
  // The layouts our own writer uses for a record with every member present.
  static const std::vector<Kestrum::NrbfClassLayout> layouts = [] {
    // Each member must be set, since a null one is written without calling its ToNrbf. Built once,
    // on the first call.
    GameSaves full;
    full.levelState = std::make_unique<Systems::LevelState>();
    full.gameStats = std::make_unique<GameStats>();
    full.skinService = SkinService::New();
    full.moneyService = std::make_unique<MoneyService>();
    Kestrum::NrbfGraph graph;
    full.ToNrbf(graph);
    return graph.layouts;
  }();
  return layouts;
}

}  // namespace Client
