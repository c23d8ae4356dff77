#pragma once
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "content/ContentIssue.h"
#include "frame/LevelSettings.h"

namespace Client {

// The largest content file read (the biggest shipped level is a few dozen kilobytes).
inline constexpr size_t kMaxContentFileBytes = 8 * 1024 * 1024;

// Parses a whole content file. A field given twice in one object and a number beyond the
// range of numbers are reported with their JSON path, and the file is refused. On a syntax error returns false and reports the line and
// column; the file's bytes are never echoed back (an asset may hold account keys).
bool ParseJsonText(const std::string& text, nlohmann::json& out, ContentIssues& issues);
// Reads and parses a file; a missing or unreadable file is an issue at "$". `text` (when
// given) receives the file's bytes as read.
bool ParseJsonFile(const std::string& path, nlohmann::json& out, ContentIssues& issues, std::string* text = nullptr);

// Reads one JSON object field by field, reporting every problem with its JSON path instead
// of stopping at the first: a wrong type, a value out of range, a missing required field,
// and (from ReportUnknownKeys) every field nobody asked for, which catches misspelt names.
// A field that is absent or wrong leaves the output at its default.
class JsonObjectReader {
 public:
  enum class Need { Optional, Required };

  // `node` may be null (a missing object): the reader is then invalid and reads nothing.
  JsonObjectReader(const nlohmann::json* node, std::string path, ContentIssues& issues);

  // True when the node exists and is an object.
  bool valid() const { return node_ != nullptr; }
  const std::string& path() const { return path_; }
  bool Has(std::string_view key) const;
  // Marks a field as known without reading it.
  void Accept(std::string_view key) { seen_.insert(std::string(key)); }
  std::string PathOf(std::string_view key) const { return JsonPathField(path_, std::string(key)); }
  void Report(std::string_view key, std::string message) { issues_->push_back({PathOf(key), std::move(message)}); }

  bool Float(std::string_view key, float& out, Need need = Need::Optional);
  // A float with min <= value <= max.
  bool FloatIn(std::string_view key, float& out, float min, float max, Need need = Need::Optional);
  bool Int(std::string_view key, int& out, int min, int max, Need need = Need::Optional);
  bool Bool(std::string_view key, bool& out, Need need = Need::Optional);
  bool String(std::string_view key, std::string& out, Need need = Need::Optional);
  bool Vec2(std::string_view key, glm::vec2& out, Need need = Need::Optional);
  bool Vec3(std::string_view key, glm::vec3& out, Need need = Need::Optional);
  // "#rrggbb", "#rrggbbaa" or {"name": ..., "color": "#rrggbb"}.
  bool Material(std::string_view key, MaterialAsset& out, Need need = Need::Optional);
  template <class E>
  bool Enum(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> names,
            Need need = Need::Optional);

  // The object at `key` (an invalid reader when absent or not an object; both reported
  // as the need says).
  JsonObjectReader Object(std::string_view key, Need need = Need::Optional);
  // The elements of the array at `key` with their paths; empty when absent or not an array.
  std::vector<std::pair<const nlohmann::json*, std::string>> Array(std::string_view key,
                                                                   Need need = Need::Optional);

  // Reports each field of the object that no reader asked for.
  void ReportUnknownKeys();

 private:
  const nlohmann::json* Find(std::string_view key, Need need);

  const nlohmann::json* node_;
  std::string path_;
  ContentIssues* issues_;
  std::set<std::string> seen_;
};

// Element readers for arrays (the same rules as the field readers).
bool ReadFloatValue(const nlohmann::json& j, const std::string& path, float& out, ContentIssues& issues);
bool ReadVec2Value(const nlohmann::json& j, const std::string& path, glm::vec2& out, ContentIssues& issues);
bool ReadVec3Value(const nlohmann::json& j, const std::string& path, glm::vec3& out, ContentIssues& issues);
bool ReadStringValue(const nlohmann::json& j, const std::string& path, std::string& out, ContentIssues& issues);
bool ReadMaterialValue(const nlohmann::json& j, const std::string& path, MaterialAsset& out, ContentIssues& issues);
// A "#rrggbb" or "#rrggbbaa" colour.
bool ParseColor(std::string_view text, glm::vec4& out);
// The names of an enumeration, for messages: "\"A\", \"B\" or \"C\"".
std::string ListNames(const std::vector<std::string>& names);

template <class E>
bool JsonObjectReader::Enum(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> names,
                            Need need) {
  const nlohmann::json* j = Find(key, need);
  if (!j) return false;
  std::vector<std::string> all;
  for (const auto& [name, value] : names) all.emplace_back(name);
  if (j->is_string()) {
    const std::string& text = j->get_ref<const std::string&>();
    for (const auto& [name, value] : names)
      if (text == name) {
        out = value;
        return true;
      }
  }
  Report(key, "must be one of " + ListNames(all));
  return false;
}

}  // namespace Client
