#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kestrum/NrbfClassView.h"
#include "kestrum/NrbfGraph.h"

namespace Client::Systems {

// The player's level progress, persisted as the levelState member of the save record.
struct LevelState {
  // Stored in the save and carried over unchanged; nothing in the game reads or writes it.
  // Absent (null) for a new player.
  std::optional<std::vector<std::int32_t>> levelSeq;
  // Number of levels passed: the position of the level to play in the repeating sequence.
  std::int32_t currentLevel = 0;

  static constexpr std::string_view kNrbfClass = "Client.Systems.LevelState";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& graph) const;
  // Null when a member is missing or of another type (the reason is in the view's error).
  static std::unique_ptr<LevelState> FromNrbf(const Kestrum::NrbfClassView& view);
};

}  // namespace Client::Systems
