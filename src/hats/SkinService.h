#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "hats/HatConfig.h"
#include "kestrum/List.h"
#include "kestrum/NrbfClassView.h"
#include "kestrum/NrbfGraph.h"

namespace Client {

// Which hats the player owns and which one is worn; persisted as the skinService member
// of the save record (openHats and currentHatId only). Init completes it against the
// catalogue after every load.
class SkinService {
 public:
  // Ids of the unlocked hats, in unlock order, each at most once.
  Kestrum::List<int> openHats;
  // The worn hat; -1 means none.
  std::int32_t currentHatId = -1;
  // Not persisted: every hat of the catalogue is open.
  bool isHatsAllOpen = false;

  // A record with nothing open (room for 8 hats) and no hat worn.
  static std::unique_ptr<SkinService> New();

  // Stores the catalogue (which must outlive this record), drops duplicate ids and ids the
  // catalogue does not have from openHats (and a worn hat that is not open), recomputes
  // isHatsAllOpen, opens hat 0 when it is not open and wears it when no hat is worn.
  void Init(const HatConfig& hatConfig);
  bool HasCurrentHat() const { return currentHatId != -1; }
  bool IsHatOpen(int id) const { return openHats.Contains(id); }
  // Appends id (callers pass only closed ids) and recomputes isHatsAllOpen.
  void SetHatOpen(int id);
  // Fills `list` with every closed id, in increasing order.
  void GetHatsClosed(Kestrum::List<int>& list) const;
  // Opens one closed hat drawn uniformly at random (filling `list` with the closed ids on
  // the way) and returns its id. With no hat closed nothing is opened and -1 is returned.
  int SetHatOpenRandom(Kestrum::List<int>& list);

  static constexpr std::string_view kNrbfClass = "Client.SkinService";
  Kestrum::NrbfIndex ToNrbf(Kestrum::NrbfGraph& graph) const;
  // A stored null list reads as an empty one: the game relies on the list being there.
  static std::unique_ptr<SkinService> FromNrbf(const Kestrum::NrbfClassView& view);

 private:
  int HatCount() const;
  void UpdateAllOpen();
  void DropUnknownHats();

  const HatConfig* _hatConfig = nullptr;
};

}  // namespace Client
