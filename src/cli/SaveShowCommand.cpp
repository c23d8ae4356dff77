/*
 * Decodes a stored save record and writes it as one line of JSON. RunSaveShow settles the path,
 * reads the bytes and decodes them; SaveToJson then builds an ordered tree from one small
 * converter per service, and PrintJson walks that tree. Each step must succeed before the next
 * starts, and `out` is written only after decoding, so a failed run prints nothing there.
 */
#include "cli/SaveShowCommand.h"

#include <iostream>

#include "frame/GameSaves.h"
#include "kestrum/SaveBin.h"

namespace Client {
namespace {

using Json = nlohmann::ordered_json;

Json LevelStateJson(const Systems::LevelState& s) {
  Json j;
  // The key is kept when the value is unset, as null, so it cannot be mistaken for a stored
  // number.
  j["levelSeq"] = s.levelSeq ? Json(*s.levelSeq) : Json(nullptr);
  j["currentLevel"] = s.currentLevel;
  return j;
}

Json GameStatsJson(const GameStats& s) {
  Json j;
  j["coins"] = s.coins;
  j["isVibroActive"] = s.isVibroActive;
  j["tutorial1DateTime"] = Json{{"ticks", s.tutorial1DateTime.Ticks()},
                                {"kind", static_cast<int>(s.tutorial1DateTime.GetKind())}};
  return j;
}

Json SkinServiceJson(const SkinService& s) {
  Json j;
  j["openHats"] = std::vector<int>(s.openHats.begin(), s.openHats.end());
  j["currentHatId"] = s.currentHatId;
  return j;
}

Json MoneyServiceJson(const MoneyService& s) {
  Json j;
  j["isDirty"] = s.isDirty;
  j["_amount"] = s.amount();
  return j;
}

// One line, with a blank after every colon and comma.
void PrintJson(std::ostream& out, const Json& j) {
  // Recurses through objects and arrays and leaves scalars to dump(), whose compact form has no
  // blanks: {"a":[1,2]} comes out as {"a": [1, 2]}.
  if (j.is_object()) {
    out << '{';
    // Empty for the first member only, so no comma leads and an empty object prints as {}.
    const char* separator = "";
    for (const auto& [key, value] : j.items()) {
      // Going through Json quotes and escapes the key.
      out << separator << Json(key).dump() << ": ";
      PrintJson(out, value);
      separator = ", ";
    }
    out << '}';
  } else if (j.is_array()) {
    out << '[';
    const char* separator = "";
    for (const auto& value : j) {
      out << separator;
      PrintJson(out, value);
      separator = ", ";
    }
    out << ']';
  } else {
    out << j.dump();
  }
}

// Tests the pointer here so that the converters can take a reference and never see null.
template <class T, class F>
Json MemberJson(const std::unique_ptr<T>& member, F toJson) {
  return member ? toJson(*member) : Json(nullptr);
}

}  // namespace

// The ordered JSON type keeps insertion order, so the order of these assignments is the order
// printed.
Json SaveToJson(const GameSaves& saves) {
  Json j;
  j["levelState"] = MemberJson(saves.levelState, LevelStateJson);
  j["gameStats"] = MemberJson(saves.gameStats, GameStatsJson);
  j["skinService"] = MemberJson(saves.skinService, SkinServiceJson);
  j["moneyService"] = MemberJson(saves.moneyService, MoneyServiceJson);
  return j;
}

int RunSaveShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 1) {
    err << "usage: floodtower save show [FILE]\n";
    return 2;
  }
  // Only reads: the folder check, the clean-up and the moving aside of the game's loader are
  // not used. Only a regular file is opened, so a FIFO or a device cannot make it wait.
  const std::string path = args.empty() ? Kestrum::SaveBin::GetPath(GameSaves::kSaveName) : args[0];
  if (path.empty()) {
    err << "save show: no data directory to find the save in\n";
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (Kestrum::SaveBin::ReadFile(path, bytes, error) != Kestrum::ReadStatus::Read) {
    err << "save show: " << error << "\n";
    return 2;
  }
  const auto saves = Kestrum::DecodeNrbf<GameSaves>(bytes, error);
  if (!saves) {
    err << "save show: " << path << " holds no save record: " << error << "\n";
    return 2;
  }
  PrintJson(out, SaveToJson(*saves));
  out << "\n";
  return 0;
}

int RunSaveShow(const std::vector<std::string>& args) { return RunSaveShow(args, std::cout, std::cerr); }

}  // namespace Client
