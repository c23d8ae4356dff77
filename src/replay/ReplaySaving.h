#pragma once
#include <string>

namespace Client {

// The results screen's "save replay" entry: writes the run recorded so far into the data
// folder's replays/ (a file named after the level and the time) and says on the button how
// it went. Without a recording (a headless run, a replay being watched) it says so.
// Returns the file written, or "".
std::string SaveReplayFromResults();
inline constexpr const char* kSaveReplayWidget = "final.saveReplay";

}  // namespace Client
