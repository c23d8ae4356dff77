/*
 * Converts the level progress to an NRBF class record and back. Both directions must use the same
 * member names, or a saved record no longer reads back.
 */
#include "levels/LevelState.h"

#include <memory>

#include "frame/GameLibrary.h"
#include "kestrum/NrbfClassBuilder.h"

namespace Client::Systems {

Kestrum::NrbfIndex LevelState::ToNrbf(Kestrum::NrbfGraph& graph) const {
  return Kestrum::NrbfClassBuilder(graph, std::string(kNrbfClass), std::string(kGameLibrary))
      .Int32Array("levelSeq", levelSeq)
      .Int32("currentLevel", currentLevel)
      .Build();
}

std::unique_ptr<LevelState> LevelState::FromNrbf(const Kestrum::NrbfClassView& view) {
  auto s = std::make_unique<LevelState>();
  // The first failed read ends the check, and the partly filled object is discarded.
  if (!view.Int32Array("levelSeq", s->levelSeq) || !view.Int32("currentLevel", s->currentLevel)) return nullptr;
  return s;
}

}  // namespace Client::Systems
