#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace Client {

// `floodtower levels check [PATH...]`: validates level and configuration files. A PATH is a
// file or a folder of .json files; without PATH every shipped level and asset file is
// checked. Each broken rule is written to `err` as "FILE: json-path: what is wrong"; the
// result is 0 when every file passes and 2 otherwise (also for a PATH that does not exist
// or an option it does not know). `args` are the words after "levels check".
int RunLevelsCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same on standard output and standard error.
int RunLevelsCheck(const std::vector<std::string>& args);

}  // namespace Client
