/*
 * Turns the text of a replay or hand-written script into a Replay and back, one JSON object per
 * line: a header, then input lines by frame, then the match results and a closing "final" line.
 * ReadReplayFile loads the bytes and hands them to ParseReplay, whose Read* helpers throw
 * LineError on bad input; ParseReplay catches it and reports the line number. HeaderLine,
 * FrameLine and OutcomeLines write the same format, with floats passed through ExactFloat so that
 * they read back bit for bit. CompareOutcomes then lists where a recorded outcome and a new one
 * differ.
 */
#include "replay/ReplayFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Client {
namespace {

using Json = nlohmann::json;
using engine::InputEvent;

// A problem with one line; the parser turns it into "line N: what".
struct LineError {
  std::string what;
};

// Being [[noreturn]], it lets the readers below use a value right after their check and end
// without a return. LineError does not derive from std::exception, so ParseReplay needs a catch
// clause of its own for it.
[[noreturn]] void Fail(std::string what) { throw LineError{std::move(what)}; }

// The range is checked on the double, before the cast, because converting a double beyond the
// float range is undefined behaviour. A value like 1e39 is refused here rather than becoming
// infinity.
float ReadFloat(const Json& j, const char* what) {
  if (!j.is_number()) Fail(fmt::format("{} must be a number", what));
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    Fail(fmt::format("{} is out of range", what));
  return static_cast<float>(d);
}

// Both bounds are inclusive. 3.0 is refused, since the JSON library stores it as a float and not
// as an integer.
std::int64_t ReadInt(const Json& j, const char* what, std::int64_t min, std::int64_t max) {
  if (!j.is_number_integer()) Fail(fmt::format("{} must be a whole number", what));
  // The library keeps non-negative integers as unsigned 64-bit values. Without this test
  // 18446744073709551615 would turn into -1 in the signed read below. The cast of max needs max to
  // be 0 or more.
  if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
    Fail(fmt::format("{} must be {} to {}", what, min, max));
  const std::int64_t v = j.get<std::int64_t>();
  if (v < min || v > max) Fail(fmt::format("{} must be {} to {}", what, min, max));
  return v;
}

// Returns a reference into j, not a copy, so the result is valid only as long as that JSON value
// lives unchanged.
const std::string& ReadString(const Json& j, const char* what) {
  if (!j.is_string()) Fail(fmt::format("{} must be a string", what));
  return j.get_ref<const std::string&>();
}

bool ReadBool(const Json& j, const char* what) {
  if (!j.is_boolean()) Fail(fmt::format("{} must be true or false", what));
  return j.get<bool>();
}

glm::vec2 ReadVec2(const Json& j, const char* what) {
  if (!j.is_array() || j.size() != 2) Fail(fmt::format("{} must be [x, y]", what));
  return {ReadFloat(j[0], what), ReadFloat(j[1], what)};
}

// Names go through engine::KeyFromName, the counterpart of the KeyName used by WriteEvent. The
// name is cut to 40 characters in the message, so a damaged file cannot produce a huge error text.
engine::Key ReadKey(const Json& j) {
  const engine::Key key = engine::KeyFromName(ReadString(j, "a key"));
  if (key == engine::Key::Unknown) Fail(fmt::format("unknown key \"{}\"", j.get<std::string>().substr(0, 40)));
  return key;
}

// Accepts two or three values; with two, pixelScale keeps the default of ReplayScreen.
ReplayScreen ReadScreen(const Json& j) {
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) Fail("\"screen\" must be [width, height] or [width, height, pixelScale]");
  ReplayScreen s;
  s.size = {static_cast<int>(ReadInt(j[0], "the screen width", 1, 16384)),
            static_cast<int>(ReadInt(j[1], "the screen height", 1, 16384))};
  if (j.size() == 3) {
    s.pixelScale = ReadFloat(j[2], "the pixel scale");
    // Tested after the rounding to float, so a tiny positive number such as 1e-60, which becomes 0
    // as a float, is refused too.
    if (!(s.pixelScale > 0 && s.pixelScale <= 16)) Fail("the pixel scale must be above 0 and at most 16");
  }
  return s;
}

// Refuses a misspelt field instead of silently ignoring it. A new field must therefore be added to
// the caller's list as well as to its reading code. Callers make sure beforehand that the value is
// an object.
void CheckKeys(const Json& object, std::initializer_list<const char*> known) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const char* k : known) found = found || key == k;
    if (!found) Fail(fmt::format("unknown field \"{}\"", key.substr(0, 40)));
  }
}

// ["down","W"], ["up","W"], ["press",x,y,button], ["move",x,y], ["release",x,y,button],
// ["stick",x,y], ["blur"].
InputEvent ReadEvent(const Json& j) {
  if (!j.is_array() || j.empty() || !j[0].is_string()) Fail("an input event must be [\"kind\", ...]");
  const std::string& kind = j[0].get_ref<const std::string&>();
  // n counts the kind itself, while the message counts only what follows it: a "press" has 4
  // elements and is reported as needing 3 values.
  auto need = [&](size_t n) {
    if (j.size() != n) Fail(fmt::format("input event \"{}\" needs {} values", kind.substr(0, 20), n - 1));
  };
  if (kind == "down" || kind == "up") {
    need(2);
    InputEvent e(kind == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp);
    e.key = ReadKey(j[1]);
    return e;
  }
  if (kind == "press" || kind == "move" || kind == "release") {
    need(kind == "move" ? 3 : 4);
    InputEvent e(InputEvent::Type::Pointer);
    e.pointer.phase = kind == "press" ? engine::PointerPhase::Down
                      : kind == "move" ? engine::PointerPhase::Move
                                       : engine::PointerPhase::Up;
    e.pointer.position = {ReadFloat(j[1], "a pointer x"), ReadFloat(j[2], "a pointer y")};
    // A move has no button element, so the event keeps its default button.
    if (kind != "move") e.pointer.button = static_cast<int>(ReadInt(j[3], "a pointer button", 0, 2));
    return e;
  }
  if (kind == "stick") {
    need(3);
    InputEvent e(InputEvent::Type::Stick);
    // Each axis is clamped on its own, so [1, 1] stays as it is and [3, 0.5] becomes [1, 0.5]; the
    // length of the vector is not limited.
    e.stick = glm::clamp(glm::vec2(ReadFloat(j[1], "a stick x"), ReadFloat(j[2], "a stick y")), glm::vec2(-1),
                         glm::vec2(1));
    return e;
  }
  if (kind == "blur") {
    need(1);
    return InputEvent(InputEvent::Type::ReleaseAll);
  }
  Fail(fmt::format("unknown input event \"{}\"", kind.substr(0, 20)));
}

// The inverse of ReadEvent: the kinds and the order of the values must match it, or recorded files
// no longer load.
Json WriteEvent(const InputEvent& e) {
  // Goes through text because the library stores floats as doubles: 0.1f handed over directly
  // would be written as 0.10000000149011612, whereas parsing "0.1" keeps it short and still gives
  // the same float back.
  auto num = [](float f) { return Json::parse(ExactFloat(f)); };
  switch (e.type) {
    case InputEvent::Type::KeyDown: return Json::array({"down", std::string(engine::KeyName(e.key))});
    case InputEvent::Type::KeyUp: return Json::array({"up", std::string(engine::KeyName(e.key))});
    case InputEvent::Type::Pointer: {
      const auto& p = e.pointer;
      if (p.phase == engine::PointerPhase::Move) return Json::array({"move", num(p.position.x), num(p.position.y)});
      return Json::array({p.phase == engine::PointerPhase::Down ? "press" : "release", num(p.position.x),
                          num(p.position.y), p.button});
    }
    case InputEvent::Type::Stick: return Json::array({"stick", num(e.stick.x), num(e.stick.y)});
    case InputEvent::Type::ReleaseAll: return Json::array({"blur"});
  }
  // Reached only if e.type holds a value that none of the cases names; it is then written as a
  // release of all input.
  return Json::array({"blur"});
}

// Hand-written sugar of a script line: "press", "hold" (a key or a list of keys), "stick",
// each let go after "for" frames (press: in the same frame).
void ReadScriptInput(const Json& j, ReplayLine& line, bool& script) {
  // The key goes down and up within the events of one line, and so in one frame. These events come
  // after the ones that "in" has already added to the line.
  if (j.contains("press")) {
    const engine::Key key = ReadKey(j["press"]);
    InputEvent down(InputEvent::Type::KeyDown), up(InputEvent::Type::KeyUp);
    down.key = up.key = key;
    line.events.push_back(down);
    line.events.push_back(up);
    script = true;
  }
  // Takes a single key name or a list; a single one is wrapped in a list so that both take the
  // same path. Only the key-down events are added here, and the length of the hold travels
  // separately in line.holdFrames.
  if (j.contains("hold")) {
    const Json& h = j["hold"];
    std::vector<Json> keys = h.is_array() ? std::vector<Json>(h.begin(), h.end()) : std::vector<Json>{h};
    if (keys.empty() || keys.size() > 16) Fail("\"hold\" needs one to 16 keys");
    for (const Json& k : keys) {
      InputEvent down(InputEvent::Type::KeyDown);
      down.key = ReadKey(k);
      line.events.push_back(down);
    }
    script = true;
  }
  if (j.contains("stick")) {
    InputEvent e(InputEvent::Type::Stick);
    e.stick = glm::clamp(ReadVec2(j["stick"], "\"stick\""), glm::vec2(-1), glm::vec2(1));
    line.events.push_back(e);
    script = true;
  }
  // One count serves the whole line: with both "hold" and "stick" present, they share the same
  // holdFrames. It does not apply to "press", which already contains its release.
  if (j.contains("for")) {
    if (!j.contains("hold") && !j.contains("stick")) Fail("\"for\" goes with \"hold\" or \"stick\"");
    line.holdFrames = static_cast<int>(ReadInt(j["for"], "\"for\"", 1, kMaxReplayFrames));
  }
  // Both fields name a widget and follow the same length rule; they differ only in the member that
  // receives the name.
  for (const char* field : {"tap", "wait"}) {
    if (!j.contains(field)) continue;
    const std::string& name = ReadString(j[field], field);
    if (name.empty() || name.size() > 200) Fail(fmt::format("\"{}\" needs a widget name", field));
    (std::string(field) == "tap" ? line.tap : line.waitFor) = name;
    script = true;
  }
}

// Reads one input line. lastFrame is the frame of the latest line with an absolute "f". script is
// only ever set to true here, so a file whose header says "replay" becomes a script once it uses
// "after" or one of the hand-written fields.
ReplayLine ReadFrameLine(const Json& j, std::int64_t lastFrame, bool& script) {
  CheckKeys(j, {"f", "after", "dt", "screen", "in", "steer", "press", "hold", "stick", "for", "tap", "wait", "text", "gone"});
  ReplayLine line;
  if ((j.contains("text") || j.contains("gone")) && !j.contains("wait")) Fail("\"text\" and \"gone\" go with \"wait\"");
  if (j.contains("text")) line.waitText = ReadString(j["text"], "\"text\"").substr(0, 200);
  if (j.contains("gone")) line.waitGone = ReadBool(j["gone"], "\"gone\"");
  // The two sides are equal when both fields are present or both are missing, and either case is
  // an error.
  if (j.contains("f") == j.contains("after")) Fail("a line needs its frame: \"f\" (absolute) or \"after\" (frames after the last line)");
  if (j.contains("f")) {
    line.frame = ReadInt(j["f"], "\"f\"", 1, kMaxReplayFrames);
    // Equal frames are allowed, so several lines may add input to the same frame.
    if (line.frame < lastFrame) Fail(fmt::format("frame {} comes after frame {}", line.frame, lastFrame));
  } else {
    // The number stored in line.frame is then an offset and not a frame, so code using it must
    // look at line.relative first.
    line.relative = true;
    line.frame = ReadInt(j["after"], "\"after\"", 0, kMaxReplayFrames);
    script = true;
  }
  if (j.contains("dt")) {
    line.dt = ReadFloat(j["dt"], "\"dt\"");
    if (!(*line.dt >= 0 && *line.dt <= 10)) Fail("\"dt\" must be 0 to 10 seconds");
  }
  if (j.contains("screen")) line.screen = ReadScreen(j["screen"]);
  if (j.contains("in")) {
    const Json& in = j["in"];
    if (!in.is_array()) Fail("\"in\" must be a list of input events");
    if (in.size() > kMaxEventsPerLine) Fail(fmt::format("more than {} input events in one frame", kMaxEventsPerLine));
    for (const Json& e : in) line.events.push_back(ReadEvent(e));
  }
  if (j.contains("steer")) {
    const Json& s = j["steer"];
    // line.steer has three states: unset when the field is missing, set but empty for null, and
    // set to a vector for [x, y]. The explicit inner optional keeps null distinct from a missing
    // field; FrameLine writes the same three states.
    line.steer = s.is_null() ? std::optional<glm::vec2>() : std::optional<glm::vec2>(ReadVec2(s, "\"steer\""));
  }
  ReadScriptInput(j, line, script);
  return line;
}

ReplayRunner ReadRunner(const Json& j) {
  if (!j.is_object()) Fail("a runner must be an object");
  CheckKeys(j, {"pos", "blocks", "out"});
  ReplayRunner r;
  if (!j.contains("pos") || !j["pos"].is_array() || j["pos"].size() != 3) Fail("a runner needs \"pos\": [x, y, z]");
  r.position = {ReadFloat(j["pos"][0], "x"), ReadFloat(j["pos"][1], "y"), ReadFloat(j["pos"][2], "z")};
  if (j.contains("blocks")) r.blocks = static_cast<int>(ReadInt(j["blocks"], "\"blocks\"", 0, 1 << 20));
  if (j.contains("out")) r.out = ReadBool(j["out"], "\"out\"");
  return r;
}

// An empty list is valid. The cap of 1024 bounds the work a damaged line can cause.
std::vector<ReplayRunner> ReadRunners(const Json& j) {
  if (!j.is_array() || j.size() > 1024) Fail("\"runners\" must be a list");
  std::vector<ReplayRunner> runners;
  for (const Json& r : j) runners.push_back(ReadRunner(r));
  return runners;
}

// Each field is optional, and a missing one keeps the default of ReplayMatch. Over-long texts are
// cut instead of refused.
ReplayMatch ReadMatch(const Json& j) {
  if (!j.is_object()) Fail("\"match\" must be an object");
  CheckKeys(j, {"level", "start", "decided", "result", "runners"});
  ReplayMatch m;
  if (j.contains("level")) m.level = ReadString(j["level"], "\"level\"").substr(0, 200);
  if (j.contains("start")) m.startFrame = ReadInt(j["start"], "\"start\"", 0, kMaxReplayFrames);
  if (j.contains("decided")) m.decidedFrame = ReadInt(j["decided"], "\"decided\"", 0, kMaxReplayFrames);
  if (j.contains("result")) m.result = ReadString(j["result"], "\"result\"").substr(0, 20);
  if (j.contains("runners")) m.runners = ReadRunners(j["runners"]);
  return m;
}

Json WriteRunners(const std::vector<ReplayRunner>& runners) {
  // Starts as an explicit array so that an empty list is written as [] and not as null, which
  // ReadRunners would refuse.
  Json out = Json::array();
  for (const ReplayRunner& r : runners)
    out.push_back({{"pos", Json::array({Json::parse(ExactFloat(r.position.x)), Json::parse(ExactFloat(r.position.y)),
                                        Json::parse(ExactFloat(r.position.z))})},
                   {"blocks", r.blocks},
                   {"out", r.out}});
  return out;
}

// Checks the "floodtower" marker before anything else, so that some other JSON file gets a clear
// message. Fields other than the marker are optional and leave h as it was when missing. script is
// set both ways here, which is why the header must be read before the input lines that may raise
// it.
void ReadHeader(const Json& j, ReplayHeader& h, bool& script) {
  if (!j.is_object() || !j.contains("floodtower") || !j["floodtower"].is_string())
    Fail("this is not a replay: its first line must be {\"floodtower\": \"replay\", ...}");
  const std::string& kind = j["floodtower"].get_ref<const std::string&>();
  if (kind != "replay" && kind != "script") Fail("this is not a replay: \"floodtower\" must be \"replay\" or \"script\"");
  script = kind == "script";
  CheckKeys(j, {"floodtower", "format", "version", "seed", "level", "content", "screen", "dev", "noWater", "save"});
  if (j.contains("format")) h.format = static_cast<int>(ReadInt(j["format"], "\"format\"", 1, 1000000));
  if (h.format > ReplayHeader::kFormat)
    Fail(fmt::format("the file has format {}, newer than this game reads ({}): update the game", h.format,
                     ReplayHeader::kFormat));
  if (j.contains("version")) h.version = ReadString(j["version"], "\"version\"").substr(0, 100);
  if (j.contains("seed")) {
    // ReadInt is not used because its bounds are signed: a seed may take the full unsigned 64-bit
    // range, up to 18446744073709551615. The second half of the test accepts a non-negative number
    // that is stored as signed.
    if (!j["seed"].is_number_unsigned() && !(j["seed"].is_number_integer() && j["seed"].get<std::int64_t>() >= 0))
      Fail("\"seed\" must be a whole number of 0 or more");
    h.seed = j["seed"].get<unsigned long long>();
  }
  if (j.contains("level")) h.level = static_cast<int>(ReadInt(j["level"], "\"level\"", 0, 100000));
  if (j.contains("content")) h.contentFingerprint = ReadString(j["content"], "\"content\"").substr(0, 100);
  if (j.contains("screen")) {
    const ReplayScreen s = ReadScreen(j["screen"]);
    h.screen = s.size;
    h.pixelScale = s.pixelScale;
  }
  if (j.contains("dev")) h.dev = ReadBool(j["dev"], "\"dev\"");
  if (j.contains("noWater")) h.noWater = ReadBool(j["noWater"], "\"noWater\"");
  if (j.contains("save")) {
    // The save travels as base64 because its bytes need not be valid text for a JSON string. The
    // size limit applies to the decoded bytes, which are about three quarters of the text's
    // length.
    const auto bytes = Base64Decode(ReadString(j["save"], "\"save\""));
    if (!bytes) Fail("\"save\" is not base64");
    if (bytes->size() > kMaxSaveBytes) Fail("\"save\" is too big for a save file");
    h.save = *bytes;
  }
}

}  // namespace

// Gives the shortest text that reads back as the same float, through a double, as the JSON reader
// does it. For 0.1f that is "0.1". NaN and infinity become "0", since JSON has no number for them.
// to_chars and from_chars ignore the locale, so the decimal sign is a point everywhere.
std::string ExactFloat(float value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0";  // "-0" would read as the integer 0
  char buffer[64];
  // The shortest text for the float, unless reading it as a double and rounding to float
  // could give another float; then the double's own (longer) text, which is exact.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, r.ptr);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  // The sign bit is compared separately because 0 and -0 are equal under ==.
  if (static_cast<float>(back) == value && std::signbit(static_cast<float>(back)) == std::signbit(value)) return text;
  r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
  return std::string(buffer, r.ptr);
}

// Returns nothing and fills error at the first bad line; nothing of a partly read file is handed
// out. The order is enforced by state: haveHeader makes the first meaningful line the header, a
// non-empty outcome.matches ends the input, and haveFinal ends the file.
std::optional<Replay> ParseReplay(const std::string& text, std::string& error) {
  if (text.size() > kMaxReplayBytes) {
    error = fmt::format("the file is bigger than {} MB", kMaxReplayBytes / (1024 * 1024));
    return std::nullopt;
  }
  Replay replay;
  int lineNumber = 0;
  bool haveHeader = false, haveFinal = false;
  std::int64_t lastFrame = 0;
  ReplayOutcome outcome;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack its newline. pos then becomes size + 1, which also ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string_view raw(text.data() + pos, end - pos);
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so that the number in an error matches
    // what an editor shows.
    ++lineNumber;
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
    while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
    if (raw.empty() || raw.front() == '#') continue;  // blank lines and comments (scripts)
    try {
      // With false as the last argument, bad syntax gives a discarded value instead of an
      // exception, and the line gets its own message.
      const Json j = Json::parse(raw, nullptr, false);
      if (j.is_discarded()) Fail("not a line of JSON");
      if (!j.is_object()) Fail("a line must be a JSON object");
      if (!haveHeader) {
        ReadHeader(j, replay.header, replay.script);
        haveHeader = true;
        continue;
      }
      if (haveFinal) Fail("nothing may follow the \"final\" line");
      if (j.contains("match")) {
        CheckKeys(j, {"match"});
        outcome.matches.push_back(ReadMatch(j["match"]));
        if (outcome.matches.size() > 100000) Fail("too many matches");
        continue;
      }
      if (j.contains("final")) {
        CheckKeys(j, {"final"});
        const Json& f = j["final"];
        if (!f.is_object()) Fail("\"final\" must be an object");
        CheckKeys(f, {"frames", "runners"});
        if (!f.contains("frames")) Fail("\"final\" needs \"frames\"");
        outcome.frames = ReadInt(f["frames"], "\"frames\"", 0, kMaxReplayFrames);
        // lastFrame covers absolute lines only; frames given by "after" are not added up here.
        if (outcome.frames < lastFrame) Fail("\"frames\" is less than the last frame of input");
        if (f.contains("runners")) outcome.finalRunners = ReadRunners(f["runners"]);
        haveFinal = true;
        continue;
      }
      if (!outcome.matches.empty()) Fail("input comes after the outcome");
      ReplayLine line = ReadFrameLine(j, lastFrame, replay.script);
      line.lineNumber = lineNumber;
      // A relative line leaves lastFrame alone: after "f" 100 and "after" 50, a line with "f" 120
      // is still accepted, because it is compared with 100.
      if (!line.relative) lastFrame = line.frame;
      replay.lines.push_back(std::move(line));
    } catch (const LineError& e) {
      error = fmt::format("line {}: {}", lineNumber, e.what);
      // Catches what the checks above did not foresee, such as a type error thrown by the JSON
      // library.
      return std::nullopt;
    } catch (const std::exception&) {
      error = fmt::format("line {}: not a valid line", lineNumber);
      return std::nullopt;
    }
  }
  if (!haveHeader) {
    error = "the file is empty: a replay starts with its header line";
    return std::nullopt;
  }
  // Match lines without a closing "final" line are dropped, so a recording that broke off has no
  // outcome to compare with.
  if (haveFinal) replay.outcome = std::move(outcome);
  return replay;
}

std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error) {
  std::error_code ec;
  // Asked first because some platforms open a folder as a stream and then fail to read from it,
  // which would look like an empty file. With ec the call does not throw, and a path it cannot
  // examine goes on to the open below.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + " is a folder, not a replay file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  // The last, shorter read sets the fail state although it delivered bytes, so gcount decides too.
  // A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Tested after each chunk, so an oversized file is given up at most one buffer past the limit
    // instead of being loaded whole.
    if (text.size() > kMaxReplayBytes) {
      error = fmt::format("{} is bigger than {} MB: not a replay", path, kMaxReplayBytes / (1024 * 1024));
      return std::nullopt;
    }
  }
  std::string why;
  auto replay = ParseReplay(text, why);
  if (!replay) error = path + ": " + why;
  return replay;
}

// Uses ordered_json to keep the fields in the order given here; the plain json type would sort
// them by name. The kind written is always "replay", and the field names must be among those
// ReadHeader accepts.
std::string HeaderLine(const ReplayHeader& h) {
  nlohmann::ordered_json j = {{"floodtower", "replay"}, {"format", h.format}, {"version", h.version}, {"seed", h.seed},
            {"level", h.level},        {"content", h.contentFingerprint},
            {"screen", Json::array({h.screen.x, h.screen.y, Json::parse(ExactFloat(h.pixelScale))})},
            {"dev", h.dev},            {"noWater", h.noWater}, {"save", Base64Encode(h.save)}};
  return j.dump() + "\n";
}

// Writes line.frame as an absolute "f", so the offset of a relative line must be resolved before
// the call. The script-only members, such as tap, waitFor and holdFrames, are not written.
std::string FrameLine(const ReplayLine& line) {
  // Written by hand so that the fields come in a readable order: f, dt, screen, in, steer.
  std::string out = fmt::format("{{\"f\":{}", line.frame);
  if (line.dt) out += ",\"dt\":" + ExactFloat(*line.dt);
  if (line.screen)
    out += fmt::format(",\"screen\":[{},{},{}]", line.screen->size.x, line.screen->size.y,
                       ExactFloat(line.screen->pixelScale));
  if (!line.events.empty()) {
    Json in = Json::array();
    for (const InputEvent& e : line.events) in.push_back(WriteEvent(e));
    out += ",\"in\":" + in.dump();
  }
  if (line.steer) {
    out += *line.steer ? fmt::format(",\"steer\":[{},{}]", ExactFloat((*line.steer)->x), ExactFloat((*line.steer)->y))
                       : std::string(",\"steer\":null");
  }
  return out + "}\n";
}

// "final" must come last and be written even without matches, because ParseReplay keeps an outcome
// only when it finds that line and refuses anything after it.
std::string OutcomeLines(const ReplayOutcome& o) {
  std::string out;
  for (const ReplayMatch& m : o.matches) {
    Json j = {{"level", m.level}, {"start", m.startFrame}, {"decided", m.decidedFrame},
              {"result", m.result}, {"runners", WriteRunners(m.runners)}};
    out += Json{{"match", j}}.dump() + "\n";
  }
  out += Json{{"final", {{"frames", o.frames}, {"runners", WriteRunners(o.finalRunners)}}}}.dump() + "\n";
  return out;
}

namespace {

// Three decimals are for reading only: 1.0001 and 1.0002 both print as 1.000, so two runners can
// look alike here even where their == tells them apart.
std::string RunnerText(const ReplayRunner& r) {
  return fmt::format("({:.3f}, {:.3f}, {:.3f}) {} blocks{}", r.position.x, r.position.y, r.position.z, r.blocks,
                     r.out ? ", drowned" : "");
}

void CompareRunners(const std::string& where, const std::vector<ReplayRunner>& a, const std::vector<ReplayRunner>& b,
                    std::vector<std::string>& out) {
  // Runners are paired by index, which means nothing once the counts differ, so one line about the
  // counts replaces the comparison.
  if (a.size() != b.size()) {
    out.push_back(fmt::format("{}: {} runners recorded, {} now", where, a.size(), b.size()));
    return;
  }
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]))
      out.push_back(fmt::format("{}: runner {} was at {}, now at {}", where, i + 1, RunnerText(a[i]), RunnerText(b[i])));
}

}  // namespace

// An empty result means that no difference was found. rec is the recorded outcome and now the
// fresh one; swapping them would turn the messages round.
std::vector<std::string> CompareOutcomes(const ReplayOutcome& rec, const ReplayOutcome& now) {
  std::vector<std::string> out;
  // Only matches present in both are compared one by one. With 3 recorded and 2 now, the first two
  // are compared and the missing third is reported by the count below.
  const size_t n = std::min(rec.matches.size(), now.matches.size());
  for (size_t i = 0; i < n; ++i) {
    const ReplayMatch &a = rec.matches[i], &b = now.matches[i];
    const std::string where = fmt::format("match {} ({})", i + 1, a.level);
    if (a.level != b.level) out.push_back(fmt::format("{}: played {} instead", where, b.level));
    if (a.result != b.result) out.push_back(fmt::format("{}: {} recorded, {} now", where, a.result, b.result));
    if (a.startFrame != b.startFrame || a.decidedFrame != b.decidedFrame)
      out.push_back(fmt::format("{}: frames {}-{} recorded, {}-{} now", where, a.startFrame, a.decidedFrame,
                                b.startFrame, b.decidedFrame));
    CompareRunners(where, a.runners, b.runners, out);
  }
  if (rec.matches.size() != now.matches.size())
    out.push_back(fmt::format("{} matches recorded, {} now", rec.matches.size(), now.matches.size()));
  if (rec.frames != now.frames) out.push_back(fmt::format("{} frames recorded, {} now", rec.frames, now.frames));
  CompareRunners("at the end", rec.finalRunners, now.finalRunners, out);
  return out;
}

std::string DescribeOutcome(const ReplayOutcome& o) {
  std::string out;
  for (const ReplayMatch& m : o.matches) {
    out += fmt::format("{} {}", m.level, m.result);
    // A decided frame of 0 counts as "not decided" and is left out of the text.
    if (m.decidedFrame > 0) out += fmt::format(" at frame {}", m.decidedFrame);
    out += "\n";
  }
  out += fmt::format("{} frames; the runners at the end:", o.frames);
  if (o.finalRunners.empty()) out += " none";
  for (const ReplayRunner& r : o.finalRunners) out += "\n  " + RunnerText(r);
  return out + "\n";
}

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Packs three bytes into 24 bits and writes them as four 6-bit characters, with '=' for the bytes
// missing from the last group. "Ma" is 0x4D6100, which splits into 19, 22, 4 and padding: "TWE=".
std::string Base64Encode(const std::string& bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and overwrite the neighbouring bits of v.
    const unsigned a = static_cast<unsigned char>(bytes[i]);
    const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const unsigned v = (a << 16) | (b << 8) | c;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

// Strict on purpose for its callers: the length must be a multiple of 4, and line breaks, spaces
// or other foreign characters give nullopt rather than being skipped.
std::optional<std::string> Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<size_t>(k)];
      // '=' counts as padding only in the last two places of the last group. Elsewhere it falls
      // through to value(), which returns -1 for it, so "T=E=" is refused.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = value(c);
      if (v[k] < 0) return std::nullopt;
    }
    const unsigned n = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                       (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
    out += static_cast<char>((n >> 16) & 255);
    // Each padding character drops one output byte: "TWE=" has pad 1 and gives two bytes, while a
    // group ending in "==" gives one.
    if (pad < 2) out += static_cast<char>((n >> 8) & 255);
    if (pad < 1) out += static_cast<char>(n & 255);
  }
  return out;
}

}  // namespace Client
