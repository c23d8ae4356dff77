#pragma once
#include <cstdint>
#include <string>

#include "content/ContentIssue.h"
#include "content/LevelData.h"
#include "frame/Config.h"

namespace Client {

// The level checks that passed, remembered so that a level is checked once per machine and
// program: a pass is an empty file "<key>.pass" in the cache folder, the key a hash of the
// level file's text, of what the check reads from Config (the number of nicknames) and of
// the running program's build id (so a program that checks differently checks again). Only
// passes are kept: a level with problems is checked, and its problems said, every time.
// Without a folder (the default, and what tests keep) or without a build id every level is
// checked; a folder that cannot be written only costs the check next time.
namespace LevelCheckCache {

// Where the files go; empty writes and reads none.
void SetFolder(const std::string& folder);
const std::string& Folder();
// The game's folder in the user's cache ($XDG_CACHE_HOME, else ~/.cache):
// ".../floodtower/levelchecks/"; empty when neither is set.
std::string DefaultFolder();

// LevelCheck::CheckLevel(level, config), skipped when the same text passed before with the
// same program and nickname count. `text` is the file `level` was read from; `checked`
// (when given) says whether the check ran.
ContentIssues Check(const std::string& text, const LevelData& level, const Config* config, bool* checked = nullptr);

// The key of a pass; 0 when this program has no build id (nothing is then remembered).
std::uint64_t KeyOf(const std::string& text, const Config* config);

// Files kept in the folder; the oldest beyond this are removed when one is written.
inline constexpr int kMaxFiles = 256;

}  // namespace LevelCheckCache
}  // namespace Client
