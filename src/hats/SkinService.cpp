/*
 * Keeps the list of open hats, the worn hat and the derived isHatsAllOpen flag consistent with the
 * catalogue. A record comes from New or FromNrbf and needs Init before use, since the catalogue
 * pointer and the flag are not stored. After that, hats are opened through SetHatOpen, which keeps
 * the flag current.
 */
#include "hats/SkinService.h"

#include <optional>

#include "engine/core/Random.h"
#include "frame/GameLibrary.h"
#include "kestrum/NrbfClassBuilder.h"

namespace Client {

std::unique_ptr<SkinService> SkinService::New() {
  auto s = std::make_unique<SkinService>();
  s->openHats = Kestrum::List<int>(8);
  s->currentHatId = -1;
  return s;
}

int SkinService::HatCount() const { return _hatConfig ? static_cast<int>(_hatConfig->hats.size()) : 0; }

void SkinService::UpdateAllOpen() {
  isHatsAllOpen = true;
  // Stops at the first closed hat; with an empty catalogue the loop does not run and the flag
  // stays true.
  for (int id = 0; id < HatCount() && isHatsAllOpen; ++id) isHatsAllOpen = IsHatOpen(id);
}

void SkinService::DropUnknownHats() {
  const int count = HatCount();
  // Without a catalogue nothing can be told unknown; the stored ids are kept.
  const auto known = [count](int id) { return count == 0 || (id >= 0 && id < count); };
  Kestrum::List<int> clean(openHats.Capacity());
  for (const int id : openHats)
    if (known(id) && !clean.Contains(id)) clean.Add(id);
  // The clean list is a subset in the same order, so equal counts mean nothing was dropped. With 5
  // hats, {0, 3, 3, 9} becomes {0, 3}: 2 against 4, so it is replaced.
  if (clean.Count() != openHats.Count()) openHats = std::move(clean);
  if (currentHatId != -1 && !IsHatOpen(currentHatId)) currentHatId = -1;
}

void SkinService::Init(const HatConfig& hatConfig) {
  _hatConfig = &hatConfig;
  DropUnknownHats();
  UpdateAllOpen();
  // Runs after the cleaning, so hat 0 is added at most once; SetHatOpen then recomputes the flag.
  if (!IsHatOpen(0)) SetHatOpen(0);
  if (currentHatId == -1) currentHatId = 0;
}

void SkinService::SetHatOpen(int id) {
  openHats.Add(id);
  UpdateAllOpen();
}

void SkinService::GetHatsClosed(Kestrum::List<int>& list) const {
  list.Clear();
  for (int id = 0; id < HatCount(); ++id)
    if (!IsHatOpen(id)) list.Add(id);
}

int SkinService::SetHatOpenRandom(Kestrum::List<int>& list) {
  GetHatsClosed(list);
  if (list.Count() == 0) return -1;
  // The draw picks a position in the closed list, not an id: with 4 hats and {0, 2} open the list
  // is {1, 3}, and position 1 opens hat 3.
  const int id = list[engine::Random::Range(0, list.Count())];
  SetHatOpen(id);
  return id;
}

Kestrum::NrbfIndex SkinService::ToNrbf(Kestrum::NrbfGraph& graph) const {
  return Kestrum::NrbfClassBuilder(graph, std::string(kNrbfClass), std::string(kGameLibrary))
      .Int32List("openHats", openHats)
      .Int32("currentHatId", currentHatId)
      .Build();
}

std::unique_ptr<SkinService> SkinService::FromNrbf(const Kestrum::NrbfClassView& view) {
  auto s = std::make_unique<SkinService>();
  std::optional<Kestrum::List<int>> hats;
  // A member that cannot be read rejects the whole record, while a null list passes and leaves
  // openHats empty.
  if (!view.Int32List("openHats", hats) || !view.Int32("currentHatId", s->currentHatId)) return nullptr;
  if (hats) s->openHats = std::move(*hats);
  return s;
}

}  // namespace Client
