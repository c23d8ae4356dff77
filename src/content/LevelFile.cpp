/*
 * Turns the JSON of a level file into a LevelData, gathering problems as it goes instead of
 * stopping at the first. Load parses the file and hands the root to Read, which walks the
 * top-level fields and passes each nested object to a Read function of its own. These share one
 * issue list and each work through a JsonObjectReader that knows its place in the file. A returned
 * level may therefore still have problems, and callers must look at the issue list before using
 * it.
 */
#include "content/LevelFile.h"

#include <filesystem>
#include <type_traits>

#include "content/JsonReader.h"

namespace Client::LevelFile {
namespace {

using nlohmann::json;
using Need = JsonObjectReader::Need;
constexpr auto kRequired = Need::Required;

constexpr float kMaxCoordinate = 10000;  // a level is never larger; keeps every sum finite
constexpr float kMaxWallExtent = 500;    // a wall's width and depth (no floor is larger)
constexpr float kMaxWallHeight = 100;
constexpr float kMaxSpacing = 100;       // between the blocks of a grid

bool FarOut(const glm::vec2& p) { return std::abs(p.x) > kMaxCoordinate || std::abs(p.y) > kMaxCoordinate; }
bool FarOut(const glm::vec3& p) { return FarOut(glm::vec2(p.x, p.z)) || std::abs(p.y) > kMaxCoordinate; }

// A point field that must lie within the coordinates a level can use.
template <class V>
bool ReadPoint(JsonObjectReader& r, std::string_view key, V& out, Need need = Need::Optional) {
  // V picks the reader at compile time: glm::vec2 expects two numbers, and any other type goes to
  // Vec3.
  bool ok = false;
  if constexpr (std::is_same_v<V, glm::vec2>) ok = r.Vec2(key, out, need);
  else ok = r.Vec3(key, out, need);
  if (ok && FarOut(out)) {
    // The value is already in `out` at this point, so callers must go by the result and the issue
    // list, not by whether `out` changed.
    r.Report(key, "lies too far out (more than 10000 units)");
    return false;
  }
  return ok;
}

void ReadRunnerStart(JsonObjectReader& r, RunnerStart& out) {
  r.Vec2("position", out.position, kRequired);
  r.FloatIn("heading", out.heading, -360, 360);
  r.FloatIn("speedMultiplier", out.speedMultiplier, 0.1f, 10);
}

// Serves both a stage's back wall and its list of walls, and reports unknown keys itself, so
// callers must not read further wall fields afterwards.
void ReadWall(JsonObjectReader& r, WallData& out) {
  ReadPoint(r, "position", out.position, kRequired);
  if (r.Vec3("size", out.size, kRequired) && (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0))
    r.Report("size", "every size must be above 0");
  else if (out.size.x > kMaxWallExtent || out.size.z > kMaxWallExtent || out.size.y > kMaxWallHeight)
    r.Report("size", "a wall is at most 500 wide and deep and 100 high");
  r.FloatIn("heading", out.heading, -360, 360);
  // Read into a local first, so that visibleHeight stays unset when the field is absent, which
  // means the whole wall is drawn.
  float visible = 0;
  if (r.FloatIn("visibleHeight", visible, 0, 1000)) out.visibleHeight = visible;
  r.ReportUnknownKeys();
}

// Fills `out` only once every number has been read; after a bad one it keeps its defaults. [3, 4]
// gives position (3, 4) and yaw 0, while [3, 4, 90] also turns the block by 90 degrees.
void ReadBlockItem(const json& j, const std::string& path, BlockPlace& out, ContentIssues& issues) {
  // [x, z] or [x, z, yaw]
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) {
    issues.push_back({path, "must be [x, z] or [x, z, heading]"});
    return;
  }
  float v[3] = {0, 0, 0};
  // Each number is read under its own path, so a problem points at the element and not just at the
  // item.
  for (size_t i = 0; i < j.size(); ++i)
    if (!ReadFloatValue(j[i], JsonPathIndex(path, i), v[i], issues)) return;
  out.position = {v[0], v[1]};
  out.yaw = v[2];
}

void ReadBlocks(JsonObjectReader& r, StageBlocks& out, ContentIssues& issues) {
  for (const auto& [item, path] : r.Array("items")) {
    BlockPlace place;
    ReadBlockItem(*item, path, place, issues);
    // Added even when the item was bad, so places in `items` keep the same index as in the file.
    out.items.push_back(place);
  }
  for (const auto& [node, path] : r.Array("grids")) {
    JsonObjectReader g(node, path, issues);
    // Unlike a bad item, an entry that cannot be read as an object is left out of the list.
    if (!g.valid()) continue;
    BlockGrid grid;
    ReadPoint(g, "center", grid.center, kRequired);
    g.Int("columns", grid.columns, 1, 100, kRequired);
    g.Int("rows", grid.rows, 1, 100, kRequired);
    // One number spaces both ways; [x, z] spaces each axis on its own.
    if (g.Has("spacing") && node->at("spacing").is_number()) {
      float one = 0;
      // A single 1.5 becomes a spacing of (1.5, 1.5).
      if (g.Float("spacing", one)) grid.spacing = {one, one};
    } else {
      g.Vec2("spacing", grid.spacing);
    }
    // Checked after both forms have been read, so one rule covers the single number and the pair.
    // The default of 1.2 passes.
    if (grid.spacing.x <= 0 || grid.spacing.y <= 0 || grid.spacing.x > kMaxSpacing || grid.spacing.y > kMaxSpacing)
      g.Report("spacing", "must be above 0 and at most 100");
    // The file calls this field "heading", although the struct names it yaw.
    g.FloatIn("heading", grid.yaw, -360, 360);
    g.ReportUnknownKeys();
    out.grids.push_back(grid);
  }
  for (const auto& [node, path] : r.Array("scatters")) {
    JsonObjectReader s(node, path, issues);
    if (!s.valid()) continue;
    BlockScatter scatter;
    s.Int("count", scatter.count, 1, 2000, kRequired);
    // The seed is read as an int and then converted. The range starts at 0 and ends at the largest
    // 32-bit int, so the conversion keeps the value; without the field the seed stays 1.
    int seed = 1;
    if (s.Int("seed", seed, 0, 0x7fffffff)) scatter.seed = static_cast<std::uint32_t>(seed);
    s.FloatIn("margin", scatter.margin, 0, 100);
    if (s.Has("area")) {
      // The array is taken from the node by hand below, so the key has to be marked as known here
      // or ReportUnknownKeys would complain about it.
      s.Accept("area");
      const json& a = node->at("area");
      if (!a.is_array() || a.size() != 4) {
        s.Report("area", "must be [minX, minZ, maxX, maxZ]");
      } else {
        float v[4];
        bool ok = true;
        // The loop stops at the first bad number and leaves the rest of v unset, which is why each
        // test below looks at `ok` first.
        for (size_t i = 0; i < 4 && ok; ++i) ok = ReadFloatValue(a[i], JsonPathIndex(s.PathOf("area"), i), v[i], issues);
        // The four numbers are tested as two corners, (minX, minZ) and (maxX, maxZ). An area is
        // stored only if both are in range and it has some extent on each axis: [0, 0, 5, 0] is
        // refused because minZ equals maxZ.
        if (ok && (FarOut(glm::vec2(v[0], v[1])) || FarOut(glm::vec2(v[2], v[3]))))
          s.Report("area", "lies too far out (more than 10000 units)");
        else if (ok && (v[0] >= v[2] || v[1] >= v[3]))
          s.Report("area", "min must be below max on both axes");
        else if (ok)
          scatter.area = glm::vec4(v[0], v[1], v[2], v[3]);
      }
    }
    s.ReportUnknownKeys();
    out.scatters.push_back(scatter);
  }
  r.ReportUnknownKeys();
}

// Reads one stage with everything standing on it. A problem in one part does not keep the others
// from being read, so a single pass can report several.
void ReadStage(JsonObjectReader& r, StageData& out, ContentIssues& issues) {
  if (r.Vec3("position", out.position, kRequired) &&
      (std::abs(out.position.x) > kMaxCoordinate || std::abs(out.position.y) > kMaxCoordinate ||
       std::abs(out.position.z) > kMaxCoordinate))
    r.Report("position", "lies too far out (more than 10000 units)");
  // The second component of size is the extent along z. The limits include 2 and 500 themselves.
  if (r.Vec2("size", out.size, kRequired) && (out.size.x < 2 || out.size.y < 2 || out.size.x > 500 || out.size.y > 500))
    r.Report("size", "both sizes must be between 2 and 500");
  float depth = 0;
  // Set only when a depth was read; left empty, the slab reaches down to the tower's foot.
  if (r.FloatIn("depth", depth, 0.1f, 1000)) out.depth = depth;
  r.Material("material", out.material);
  {
    JsonObjectReader blocks = r.Object("blocks");
    if (blocks.valid()) ReadBlocks(blocks, out.blocks, issues);
  }
  {
    JsonObjectReader back = r.Object("backWall");
    if (back.valid()) {
      // The wall is built apart and then stored, so backWall stays empty unless there was an
      // object to read.
      WallData wall;
      ReadWall(back, wall);
      out.backWall = wall;
    }
  }
  for (const auto& [node, path] : r.Array("walls")) {
    JsonObjectReader w(node, path, issues);
    if (!w.valid()) continue;
    WallData wall;
    ReadWall(w, wall);
    out.walls.push_back(wall);
  }
  for (const auto& [node, path] : r.Array("bridges")) {
    JsonObjectReader b(node, path, issues);
    if (!b.valid()) continue;
    BridgeData bridge;
    b.Vec2("position", bridge.position, kRequired);
    b.FloatIn("heading", bridge.heading, -360, 360);
    b.Int("length", bridge.length, 1, 200, kRequired);
    // The narrowest bridge allowed is 0.8, the width of one block.
    b.FloatIn("width", bridge.width, 0.8f, 20);
    b.ReportUnknownKeys();
    out.bridges.push_back(bridge);
  }
  for (const auto& [node, path] : r.Array("transitionPoints")) {
    JsonObjectReader t(node, path, issues);
    if (!t.valid()) continue;
    TransitionData point;
    t.Vec2("start", point.start, kRequired);
    t.Vec2("end", point.end, kRequired);
    t.FloatIn("startDistance", point.startDistance, 0.05f, 50);
    t.FloatIn("stopDistance", point.stopDistance, 0.05f, 50);
    t.ReportUnknownKeys();
    out.transitionPoints.push_back(point);
  }
  glm::vec2 fx;
  // Left empty without a readable point, so a missing hint place is not mistaken for (0, 0).
  if (r.Vec2("directionFx", fx)) out.directionFx = fx;
  r.ReportUnknownKeys();
}

// Fields that are absent keep the defaults of LevelSettingsData. The names in these tables are the
// exact spellings a level file must use, "Aling" and "takeAway2Treshold" included, so changing one
// here changes which files are accepted.
void ReadSettings(JsonObjectReader& r, LevelSettingsData& out) {
  r.FloatIn("blockRespawnPeriod", out.blockRespawnPeriod, 0, 600);
  r.Enum("blockDelType", out.blockDelType,
         {{"Destroy", BlockDelType::Destroy}, {"RepeatedUse", BlockDelType::RepeatedUse}});
  r.Enum("characterSideDelBlock", out.characterSideDelBlock, {{"Up", StackSide::Up}, {"Down", StackSide::Down}});
  r.Enum("characterCollisionDelBlockType", out.characterCollisionDelBlockType,
         {{"Aling", CharacterCollisionDelBlockType::Aling},
          {"TakeAway", CharacterCollisionDelBlockType::TakeAway},
          {"TakeAway2", CharacterCollisionDelBlockType::TakeAway2}});
  {
    JsonObjectReader c = r.Object("characterCollisionDelBlockConfig");
    if (c.valid()) {
      c.Int("takeAway2Treshold", out.characterCollisionDelBlockConfig.takeAway2Treshold, 0, 1000);
      c.ReportUnknownKeys();
    }
  }
  r.Enum("enemyFindBlockType", out.enemyFindBlockType,
         {{"Melee", EnemyFindBlockType::Melee}, {"Random", EnemyFindBlockType::Random}});
  r.Enum("enemyAiType", out.enemyAiType, {{"Default", EnemyAiType::Default}, {"BlockBridge", EnemyAiType::BlockBridge}});
  r.Material("blockDefaultMaterial", out.blockDefaultMaterial);
  r.Material("playerBlockMaterial", out.playerBlockMaterial);
  r.ReportUnknownKeys();
}

void ReadWater(JsonObjectReader& r, WaterData& out, ContentIssues& issues) {
  r.FloatIn("height", out.height, -kMaxCoordinate, kMaxCoordinate, kRequired);
  r.FloatIn("delay", out.delay, 0, 3600);
  // Presence is asked for separately, because a speed of 0 is a legal value and could not be told
  // from a missing field.
  const bool hasSpeed = r.Has("speed");
  r.FloatIn("speed", out.speed, 0, 100);
  float maxHeight = 0;
  if (r.FloatIn("maxHeight", maxHeight, -kMaxCoordinate, kMaxCoordinate)) out.maxHeight = maxHeight;
  const auto keys = r.Array("schedule");
  for (const auto& [node, path] : keys) {
    JsonObjectReader k(node, path, issues);
    if (!k.valid()) continue;
    WaterData::Key key;
    k.FloatIn("time", key.time, 0, 36000, kRequired);
    k.FloatIn("height", key.height, -kMaxCoordinate, kMaxCoordinate, kRequired);
    k.ReportUnknownKeys();
    out.schedule.push_back(key);
  }
  // Speed and schedule are two ways to drive the water, so a file has to choose one. When both are
  // missing, the problem is reported under "speed".
  if (hasSpeed && r.Has("schedule")) r.Report("schedule", "give either \"speed\" or \"schedule\", not both");
  if (!hasSpeed && !r.Has("schedule")) r.Report("speed", "is missing (or give a \"schedule\")");
  r.ReportUnknownKeys();
}

void ReadPodium(JsonObjectReader& r, PodiumData& out, ContentIssues& issues) {
  ReadPoint(r, "position", out.position, kRequired);
  r.FloatIn("heading", out.heading, -360, 360);
  r.Bool("fx", out.fx);
  // Order matters in this list: the first point belongs to the first place, the second to the
  // next.
  for (const auto& [node, path] : r.Array("points", kRequired)) {
    JsonObjectReader p(node, path, issues);
    if (!p.valid()) continue;
    PodiumPoint point;
    ReadPoint(p, "position", point.position, kRequired);
    p.FloatIn("heading", point.heading, -360, 360);
    p.ReportUnknownKeys();
    out.points.push_back(point);
  }
  r.ReportUnknownKeys();
}

void ReadCameras(JsonObjectReader& r, CameraData& out) {
  ReadPoint(r, "followOffset", out.followOffset);
  const bool pos = ReadPoint(r, "podiumPosition", out.podiumPosition);
  const bool look = ReadPoint(r, "podiumLookAt", out.podiumLookAt);
  // The two only make sense as a pair. If just the position was read, pos is true and look false,
  // so the report names "podiumLookAt"; the other way round it names "podiumPosition". A point
  // that lies too far out counts as not read.
  if (pos != look) r.Report(pos ? "podiumLookAt" : "podiumPosition", "is needed together with the other podium camera field");
  out.podiumGiven = pos && look;
  r.ReportUnknownKeys();
}

}  // namespace

// Only the last extension is dropped, so "a/b.c.json" gives "b.c".
std::string LevelNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::optional<LevelData> Read(const json& root, const std::string& name, ContentIssues& issues) {
  JsonObjectReader r(&root, "$", issues);
  if (!r.valid()) return std::nullopt;
  LevelData level;
  level.name = name;
  // A file of another format is given up at once, since its fields may mean something else and
  // would only produce misleading reports. Format 2, for instance, is reported and nothing after
  // it is read.
  if (r.Int("format", level.format, 0, 1000000, kRequired) && level.format != kFormat) {
    r.Report("format", "is " + std::to_string(level.format) + "; this game reads format " + std::to_string(kFormat));
    return std::nullopt;
  }
  {
    JsonObjectReader s = r.Object("settings");
    if (s.valid()) ReadSettings(s, level.settings);
  }
  float lobby = 0;
  if (r.FloatIn("lobbyDuration", lobby, 0, 600)) level.lobbyDuration = lobby;
  r.Bool("climbingHint", level.climbingHint);
  for (const auto& [node, path] : r.Array("stages", kRequired)) {
    JsonObjectReader s(node, path, issues);
    StageData stage;
    if (s.valid()) ReadStage(s, stage, issues);
    // Added even when the entry was no object, as a stage with default values, so that stage
    // numbers match the file for anything that counts them later.
    level.stages.push_back(std::move(stage));
  }
  {
    JsonObjectReader c = r.Object("crown", kRequired);
    if (c.valid()) {
      c.Vec2("position", level.crown, kRequired);
      c.ReportUnknownKeys();
    }
  }
  {
    JsonObjectReader w = r.Object("water", kRequired);
    if (w.valid()) ReadWater(w, level.water, issues);
  }
  {
    JsonObjectReader p = r.Object("player", kRequired);
    if (p.valid()) {
      ReadRunnerStart(p, level.player);
      p.ReportUnknownKeys();
    }
  }
  for (const auto& [node, path] : r.Array("opponents", kRequired)) {
    JsonObjectReader o(node, path, issues);
    OpponentData opponent;
    if (o.valid()) {
      ReadRunnerStart(o, opponent.start);
      o.Enum("enemyType", opponent.enemyType, {{"Calm", EnemyType::Calm}, {"Aggresive", EnemyType::Aggresive}});
      o.Bool("shouldSwitchTypeWithPeriod", opponent.shouldSwitchTypeWithPeriod);
      o.FloatIn("switchTypePeriod", opponent.switchTypePeriod, 0, 3600);
      o.Bool("isRandomized", opponent.isRandomized);
      o.ReportUnknownKeys();
    }
    // As with stages, a bad entry still takes its slot and the numbering of opponents follows the
    // file.
    level.opponents.push_back(opponent);
  }
  {
    JsonObjectReader p = r.Object("podium", kRequired);
    if (p.valid()) ReadPodium(p, level.podium, issues);
  }
  {
    JsonObjectReader c = r.Object("cameras");
    if (c.valid()) ReadCameras(c, level.cameras);
  }
  {
    JsonObjectReader a = r.Object("arrow");
    if (a.valid()) {
      ArrowData arrow;
      ReadPoint(a, "position", arrow.position, kRequired);
      a.FloatIn("heading", arrow.heading, -360, 360);
      a.ReportUnknownKeys();
      level.arrow = arrow;
    }
  }
  // Accepting the key without reading it keeps the next call from reporting it as unknown.
  r.Accept("comment");  // designers may leave a note in the file
  r.ReportUnknownKeys();
  return level;
}

std::optional<LevelData> Load(const std::string& path, ContentIssues& issues, std::string* text) {
  json root;
  // A file that cannot be read or parsed ends here with no level. Past this point the result is
  // empty only when Read gives up on the root or the format.
  if (!ParseJsonFile(path, root, issues, text)) return std::nullopt;
  return Read(root, LevelNameOf(path), issues);
}

}  // namespace Client::LevelFile
