#pragma once
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "content/ContentIssue.h"
#include "content/LevelData.h"

namespace Client {

// Reads level files (assets/levels/NAME.json, described in docs/levels.md). Reading checks
// the shape of the file (types, ranges, required and unknown fields); the rules that relate
// parts of a level to each other are LevelCheck's.
namespace LevelFile {

inline constexpr int kFormat = 1;

// The level of a file, named after the file without its ".json". Every problem found is
// appended to `issues`; the result is empty when the file could not be used at all.
// `text` (when given) receives the file's bytes.
std::optional<LevelData> Load(const std::string& path, ContentIssues& issues, std::string* text = nullptr);
std::optional<LevelData> Read(const nlohmann::json& root, const std::string& name, ContentIssues& issues);

// "assets/levels/Level07.json" -> "Level07".
std::string LevelNameOf(const std::string& path);

}  // namespace LevelFile
}  // namespace Client
