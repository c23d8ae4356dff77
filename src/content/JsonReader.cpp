/*
 * Turns content files into JSON documents and those into typed values, collecting problems as
 * pairs of path and message. ParseJsonFile reads the file and hands its text to ParseJsonText,
 * which runs the library's parser through PathTrackingSax to catch repeated fields and oversized
 * numbers. A JsonObjectReader then reads one object of the finished document: its typed reads go
 * through Find, which records the field name, and check the value before writing it.
 * ReportUnknownKeys relies on those recorded names, so it belongs after the last read. Readers
 * point into the document and the issue list, so both must outlive them.
 */
#include "content/JsonReader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

namespace Client {
namespace {

using nlohmann::json;

// The line and column (both from 1) of a byte offset, for syntax errors.
std::pair<int, int> LineAndColumn(const std::string& text, size_t offset) {
  int line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

bool IsFiniteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }
// A number that a float holds without becoming infinite.
bool IsFloatNumber(const json& j) {
  // 1e39 is a finite double but lies above the float maximum of about 3.4e38, so it is refused
  // here.
  return IsFiniteNumber(j) && std::fabs(j.get<double>()) <= std::numeric_limits<float>::max();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// All elements are checked before the first is written, so a wrong array leaves `out` untouched
// and gives one issue for the whole array, not one per element.
bool ReadVecValue(const json& j, const std::string& path, float* out, size_t n, ContentIssues& issues) {
  const std::string want = "must be an array of " + std::to_string(n) + " numbers";
  if (!j.is_array() || j.size() != n) {
    issues.push_back({path, want});
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!IsFloatNumber(j[i])) {
      issues.push_back({path, want});
      return false;
    }
  }
  for (size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
  return true;
}

// Builds the document like the library's own parser and follows the JSON path of every
// value on the way, so that a field named twice in one object (which the library would
// silently settle as "last wins") and a number beyond the range of numbers can be reported
// where they are.
class PathTrackingSax {
 public:
  // The DOM parser writes straight into `out`, which therefore holds a partial document after a
  // failure.
  PathTrackingSax(json& out, const std::string& text, ContentIssues& issues)
      : dom_(out, false), text_(&text), issues_(&issues) {}

  bool null() {
    Advance();
    return dom_.null();
  }
  bool boolean(bool v) {
    Advance();
    return dom_.boolean(v);
  }
  bool number_integer(json::number_integer_t v) {
    Advance();
    return dom_.number_integer(v);
  }
  bool number_unsigned(json::number_unsigned_t v) {
    Advance();
    return dom_.number_unsigned(v);
  }
  bool number_float(json::number_float_t v, const std::string& s) {
    Advance();
    return dom_.number_float(v, s);
  }
  bool string(std::string& v) {
    Advance();
    return dom_.string(v);
  }
  bool binary(json::binary_t& v) {
    Advance();
    return dom_.binary(v);
  }
  bool start_object(std::size_t n) {
    // Value() runs before the push, so it still sees the enclosing frame: it yields this object's
    // own path and counts the object as an element if the parent is an array.
    frames_.push_back(Frame{Value(), true, {}, {}, 0});
    return dom_.start_object(n);
  }
  bool end_object() {
    frames_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    frames_.push_back(Frame{Value(), false, {}, {}, 0});
    return dom_.start_array(n);
  }
  bool end_array() {
    frames_.pop_back();
    return dom_.end_array();
  }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    f.key = k;
    // Parsing goes on after a repeated field so that further ones are reported in the same run;
    // ok() refuses the document at the end.
    if (!f.keys.insert(k).second) {
      issues_->push_back({JsonPathField(f.path, k), "is given twice in the same object (only one may stand)"});
      duplicates_ = true;
    }
    return dom_.key(k);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    // The library's position counts the bytes read, including the one that failed, so one less is
    // the offset of that byte.
    const auto [line, column] = LineAndColumn(*text_, position > 0 ? position - 1 : 0);
    const std::string place = "(line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    if (e.id == 406)  // a number too large for any number type
      issues_->push_back({NextPath(), "is a number beyond the range numbers can hold " + place});
    else
      issues_->push_back({"$", "not valid JSON " + place});
    failed_ = true;
    // Returning false stops the parse, so there is at most one syntax error per text.
    return false;
  }

  bool ok() const { return !failed_ && !duplicates_; }

 private:
  // One open object or array. Objects use `keys` (the names met so far) and `key` (the latest
  // one); arrays use `index`, the position of the next element.
  struct Frame {
    std::string path;
    bool isObject = false;
    std::set<std::string> keys;
    std::string key;
    size_t index = 0;
  };

  // The path of the value that comes next in the innermost object or array.
  std::string NextPath() const {
    // With no frame open, the next value is the document itself.
    if (frames_.empty()) return "$";
    const Frame& f = frames_.back();
    return f.isObject ? JsonPathField(f.path, f.key) : JsonPathIndex(f.path, f.index);
  }
  // A value has begun: array elements count on.
  void Advance() {
    // An object needs no counting, since key() names its next value.
    if (!frames_.empty() && !frames_.back().isObject) ++frames_.back().index;
  }
  // The path of an object or array that has just begun (a plain value's path is worked out
  // only for a message about it).
  std::string Value() {
    std::string path = NextPath();
    Advance();
    return path;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  const std::string* text_;
  ContentIssues* issues_;
  std::vector<Frame> frames_;
  bool duplicates_ = false;
  bool failed_ = false;
};

}  // namespace

bool ParseJsonText(const std::string& text, json& out, ContentIssues& issues) {
  if (text.size() > kMaxContentFileBytes) {
    issues.push_back({"$", "the file is larger than " + std::to_string(kMaxContentFileBytes / (1024 * 1024)) +
                               " MB, more than any content file needs"});
    return false;
  }
  try {
    json parsed;
    PathTrackingSax sax(parsed, text, issues);
    // The last two arguments make the parser refuse anything after the document's end and treat
    // comments as syntax errors.
    const bool parsedOk = json::sax_parse(text, &sax, json::input_format_t::json, true, false);
    // A repeated field does not stop the parser, so its own result is not enough and ok() is asked
    // as well.
    if (!parsedOk || !sax.ok()) return false;
    // `out` changes only here, so a refused text leaves the caller's document as it was.
    out = std::move(parsed);
    return true;
  } catch (const std::exception&) {
    issues.push_back({"$", "not valid JSON"});
  }
  return false;
}

bool ParseJsonFile(const std::string& path, json& out, ContentIssues& issues, std::string* textOut) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    issues.push_back({"$", "cannot read the file"});
    return false;
  }
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(path, sizeError);
  // Checked before reading, so an oversized file is not loaded into memory. When the size cannot
  // be found, the same limit in ParseJsonText applies after the read.
  if (!sizeError && size > kMaxContentFileBytes) {
    issues.push_back({"$", "the file is larger than " + std::to_string(kMaxContentFileBytes / (1024 * 1024)) +
                               " MB, more than any content file needs"});
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    issues.push_back({"$", "cannot read the file"});
    return false;
  }
  if (!textOut) return ParseJsonText(text.str(), out, issues);
  *textOut = std::move(text).str();
  // The caller's text is filled before parsing, so it is available even when the parse fails.
  return ParseJsonText(*textOut, out, issues);
}

bool ParseColor(std::string_view text, glm::vec4& out) {
  // Seven characters are "#rrggbb" and nine are "#rrggbbaa"; short forms such as "#fff" are
  // refused.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float channels[4] = {1, 1, 1, 1};
  // Each round takes two digits. "#ff8000" gives 1, 128/255 (about 0.502) and 0, and alpha keeps
  // its preset 1, which is opaque.
  for (size_t c = 0; c * 2 + 1 < text.size(); ++c) {
    const int hi = HexDigit(text[1 + c * 2]), lo = HexDigit(text[2 + c * 2]);
    if (hi < 0 || lo < 0) return false;
    channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

std::string ListNames(const std::vector<std::string>& names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) {
    // Only the gap before the last name gets " or "; a single name has no separator, and an empty
    // list gives an empty string.
    if (i > 0) s += i + 1 == names.size() ? " or " : ", ";
    s += "\"" + names[i] + "\"";
  }
  return s;
}

bool ReadFloatValue(const json& j, const std::string& path, float& out, ContentIssues& issues) {
  if (!IsFloatNumber(j)) {
    issues.push_back({path, "must be a number"});
    return false;
  }
  out = j.get<float>();
  return true;
}

bool ReadVec2Value(const json& j, const std::string& path, glm::vec2& out, ContentIssues& issues) {
  float v[2];
  if (!ReadVecValue(j, path, v, 2, issues)) return false;
  out = {v[0], v[1]};
  return true;
}

bool ReadVec3Value(const json& j, const std::string& path, glm::vec3& out, ContentIssues& issues) {
  float v[3];
  if (!ReadVecValue(j, path, v, 3, issues)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool ReadStringValue(const json& j, const std::string& path, std::string& out, ContentIssues& issues) {
  if (!j.is_string()) {
    issues.push_back({path, "must be a string"});
    return false;
  }
  out = j.get<std::string>();
  return true;
}

// The plain string form sets only the colour and leaves `out.name` alone. In the object form the
// name is optional, and the result tells only whether the colour was read: a wrong name or an
// unknown field is reported without changing it.
bool ReadMaterialValue(const json& j, const std::string& path, MaterialAsset& out, ContentIssues& issues) {
  const char* const kColourMessage = "must be a colour \"#rrggbb\" or \"#rrggbbaa\"";
  if (j.is_string()) {
    if (!ParseColor(j.get_ref<const std::string&>(), out.color)) {
      issues.push_back({path, kColourMessage});
      return false;
    }
    return true;
  }
  JsonObjectReader m(&j, path, issues);
  if (!m.valid()) return false;
  m.String("name", out.name);
  std::string color;
  bool ok = m.String("color", color, JsonObjectReader::Need::Required);
  if (ok && !ParseColor(color, out.color)) {
    m.Report("color", kColourMessage);
    ok = false;
  }
  m.ReportUnknownKeys();
  return ok;
}

// A null node is accepted without an issue, because Find has already reported a missing field if
// it was required. A node of another type is reported once and then treated as null, so later
// reads fail quietly instead of adding an issue each.
JsonObjectReader::JsonObjectReader(const json* node, std::string path, ContentIssues& issues)
    : node_(node), path_(std::move(path)), issues_(&issues) {
  if (node_ && !node_->is_object()) {
    issues_->push_back({path_, "must be an object"});
    node_ = nullptr;
  }
}

// Does not record the name, so a field that is only tested here still counts as unknown.
bool JsonObjectReader::Has(std::string_view key) const {
  return node_ && node_->contains(std::string(key));
}

const json* JsonObjectReader::Find(std::string_view key, Need need) {
  if (!node_) return nullptr;
  const std::string k(key);
  // Recorded before the lookup and any type check, so a field with a wrong value is not also
  // reported as unknown.
  seen_.insert(k);
  const auto it = node_->find(k);
  if (it == node_->end()) {
    if (need == Need::Required) Report(key, "is missing");
    return nullptr;
  }
  return &*it;
}

bool JsonObjectReader::Float(std::string_view key, float& out, Need need) {
  const json* j = Find(key, need);
  return j && ReadFloatValue(*j, PathOf(key), out, *issues_);
}

bool JsonObjectReader::FloatIn(std::string_view key, float& out, float min, float max, Need need) {
  // Read into a copy, so a value out of range is reported without replacing the default in `out`.
  float v = out;
  if (!Float(key, v, need)) return false;
  if (v < min || v > max) {
    std::ostringstream msg;
    msg << "must be between " << min << " and " << max << ", not " << v;
    Report(key, msg.str());
    return false;
  }
  out = v;
  return true;
}

bool JsonObjectReader::Int(std::string_view key, int& out, int min, int max, Need need) {
  const json* j = Find(key, need);
  if (!j) return false;
  // Whole numbers written as floats count too: 3.0 and 3e2 pass, 2.5 does not.
  const bool integral = j->is_number_integer() ||
                        (j->is_number_float() && std::isfinite(j->get<double>()) &&
                         std::floor(j->get<double>()) == j->get<double>());
  if (!integral) {
    Report(key, "must be a whole number");
    return false;
  }
  // A double holds every 32-bit int exactly, so the comparison with the limits is exact. The cast
  // below comes after it, because converting something like 5e9 to int would be undefined.
  const double v = j->get<double>();
  if (v < min || v > max) {
    // Printed from the double: a value far beyond any integer type cannot be converted.
    Report(key, "must be between " + std::to_string(min) + " and " + std::to_string(max) + ", not " +
                    fmt::format("{}", v));
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool JsonObjectReader::Bool(std::string_view key, bool& out, Need need) {
  const json* j = Find(key, need);
  if (!j) return false;
  if (!j->is_boolean()) {
    Report(key, "must be true or false");
    return false;
  }
  out = j->get<bool>();
  return true;
}

bool JsonObjectReader::String(std::string_view key, std::string& out, Need need) {
  const json* j = Find(key, need);
  return j && ReadStringValue(*j, PathOf(key), out, *issues_);
}

bool JsonObjectReader::Vec2(std::string_view key, glm::vec2& out, Need need) {
  const json* j = Find(key, need);
  return j && ReadVec2Value(*j, PathOf(key), out, *issues_);
}

bool JsonObjectReader::Vec3(std::string_view key, glm::vec3& out, Need need) {
  const json* j = Find(key, need);
  return j && ReadVec3Value(*j, PathOf(key), out, *issues_);
}

bool JsonObjectReader::Material(std::string_view key, MaterialAsset& out, Need need) {
  const json* j = Find(key, need);
  return j && ReadMaterialValue(*j, PathOf(key), out, *issues_);
}

// The child keeps its own record of names, so its unknown fields are reported only if
// ReportUnknownKeys is called on it too.
JsonObjectReader JsonObjectReader::Object(std::string_view key, Need need) {
  return JsonObjectReader(Find(key, need), PathOf(key), *issues_);
}

std::vector<std::pair<const json*, std::string>> JsonObjectReader::Array(std::string_view key, Need need) {
  std::vector<std::pair<const json*, std::string>> out;
  const json* j = Find(key, need);
  if (!j) return out;
  if (!j->is_array()) {
    Report(key, "must be an array");
    return out;
  }
  const std::string path = PathOf(key);
  // The pointers lead into the parsed document and do not own the elements. Element types are not
  // checked here; that is left to the Read...Value functions or a new reader.
  for (size_t i = 0; i < j->size(); ++i) out.emplace_back(&(*j)[i], JsonPathIndex(path, i));
  return out;
}

// Call it once every field has been read or accepted, since a name not recorded by then is
// reported. An invalid reader reports nothing.
void JsonObjectReader::ReportUnknownKeys() {
  if (!node_) return;
  for (const auto& [key, value] : node_->items())
    if (!seen_.count(key)) Report(key, "is not a known field");
}

}  // namespace Client
