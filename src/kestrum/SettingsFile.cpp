/*
 * Keeps a JSON settings object on disk by reading, merging and replacing the whole file. A write
 * first goes through the same checked read, lays the caller's keys over the result, then writes a
 * temporary file and renames it over the old one. Nothing is cached between calls, so each write
 * starts from what the disk holds.
 */
#include "kestrum/SettingsFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kestrum/SaveBin.h"

namespace Kestrum::SettingsFile {
namespace {

constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

}  // namespace

std::string DefaultPath() { return SaveBin::GetPath(kFileName); }

std::optional<nlohmann::json> Read(const std::string& path, std::string& reason) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return nlohmann::json::object();
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    reason = "cannot be read (" + ec.message() + ")";
    return std::nullopt;
  }
  // Exactly 65536 bytes still pass; 65537 are refused before any content is loaded.
  if (size > kMaxFileBytes) {
    reason = "is too large to be a settings file";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // A failed open shows here. An empty file sets the fail bit on `text` instead, so it reaches the
  // parser and is reported as not JSON.
  if (!file) {
    reason = "cannot be read";
    return std::nullopt;
  }
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions*/ false);
  if (j.is_discarded()) {
    reason = "is not JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    reason = "holds no settings object";
    return std::nullopt;
  }
  return j;
}

bool WriteKeys(const std::string& path, const nlohmann::json& keys, std::string& error) {
  if (path.empty()) {
    error = "no data directory to keep the settings in";
    return false;
  }
  std::string ignored;
  nlohmann::json all = Read(path, ignored).value_or(nlohmann::json::object());
  // Merges top-level keys only: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}, while a nested
  // object is replaced whole.
  for (const auto& [key, value] : keys.items()) all[key] = value;
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << all.dump(2) << "\n";
    // Pushes out buffered bytes so that the check below sees their write errors before the rename.
    file.flush();
    if (!file) {
      error = "cannot write " + temporary;
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot replace " + path + " (" + ec.message() + ")";
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace Kestrum::SettingsFile
