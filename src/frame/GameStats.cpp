/*
 * Converts the player's statistics to and from a save record; both directions must use the same
 * three member names.
 */
#include "frame/GameStats.h"

#include "frame/GameLibrary.h"
#include "kestrum/NrbfClassBuilder.h"

namespace Client {

Kestrum::NrbfIndex GameStats::ToNrbf(Kestrum::NrbfGraph& graph) const {
  return Kestrum::NrbfClassBuilder(graph, std::string(kNrbfClass), std::string(kGameLibrary))
      .Int32("coins", coins)
      .Boolean("isVibroActive", isVibroActive)
      .DateTime("tutorial1DateTime", tutorial1DateTime)
      .Build();
}

std::unique_ptr<GameStats> GameStats::FromNrbf(const Kestrum::NrbfClassView& view) {
  auto s = std::make_unique<GameStats>();
  // One failed read discards the whole object, so no half-filled record reaches the caller.
  if (!view.Int32("coins", s->coins) || !view.Boolean("isVibroActive", s->isVibroActive) ||
      !view.DateTime("tutorial1DateTime", s->tutorial1DateTime))
    return nullptr;
  return s;
}

}  // namespace Client
