#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Client {

class GameSaves;

// `floodtower save show [FILE]`: prints the save record held by FILE (by default the
// game's own save in the data directory) as one JSON object, as stored: no defaults are
// applied and the file is neither changed nor deleted. `args` are the words after
// "save show". Returns 0, or 2 with a one-line reason on `err` when the file cannot be
// read or holds no save record.
int RunSaveShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same on standard output and standard error.
int RunSaveShow(const std::vector<std::string>& args);

// The record as JSON: members in file order, a null member as null, a date-time as its
// ticks and kind (0 unspecified, 1 UTC, 2 local).
nlohmann::ordered_json SaveToJson(const GameSaves& saves);

}  // namespace Client
