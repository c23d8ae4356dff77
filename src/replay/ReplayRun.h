#pragma once
// What a run of the game needs to record itself or to be a replay's playback: the start
// state a replay carries (the save, the content it was made with) and the check at its end.
#include <string>

#include "replay/ReplaySession.h"

namespace Client {

// The exit codes of `floodtower replay FILE --headless`.
inline constexpr int kReplaySame = 0;        // the outcome is the recorded one (or the script held)
inline constexpr int kReplayUnusable = 2;    // the file cannot be played or holds nothing to compare
inline constexpr int kReplayDiffers = 3;     // the game's rules changed the outcome
inline constexpr int kReplayScriptFailed = 4;  // a script's widget never came

// A short fingerprint of the level and config files the game plays with.
std::string ContentFingerprint();
// The save file's bytes in the data folder ("" when there is none or it is too big).
std::string ReadSaveBytes();
// Puts `bytes` as the save file of the data folder (a replay starts from its recorded save).
bool PlaceSave(const std::string& bytes, std::string& error);
// Tells what differs in how the replay was made from this game (version, content); empty
// when nothing does.
std::string DescribeVersionChange(const ReplayHeader& header);
// Prints the outcome of a headless playback, compared with the recorded one, and returns
// the exit code.
int FinishReplayCheck(const ReplayPlayer& player, const std::string& file);
// The folder the results screen saves replays to (in the data folder).
std::string ReplaysFolder();

}  // namespace Client
