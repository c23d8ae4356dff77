/*
 * Turns parsed JSON into the four configuration structs and notes what is wrong with the input in
 * a shared issue list. Each Load function goes through LoadWith, which parses a file and hands the
 * root to the matching Read function; the Read functions also work alone on JSON already in
 * memory. Each reader takes the keys it knows, then reports the rest. An empty result means the
 * file did not parse or its root was unusable; a returned config may still have issues, so callers
 * must look at both.
 */
#include "content/AssetFiles.h"

#include "content/JsonReader.h"

namespace Client::AssetFiles {
namespace {

using nlohmann::json;
using Need = JsonObjectReader::Need;
constexpr auto kRequired = Need::Required;

void ReadAdUnitId(JsonObjectReader& r, AdUnitId& out) {
  r.String("rewardedAd", out.rewardedAd, kRequired);
  r.String("banner", out.banner, kRequired);
  r.String("interstitial", out.interstitial, kRequired);
  r.ReportUnknownKeys();
}

// T appears only in the return type, so callers must name it. The parsed tree is a local that dies
// on return: a reader may point into it while working, but its result must own its data.
template <class T, class ReadFn>
std::optional<T> LoadWith(const std::string& path, ContentIssues& issues, ReadFn read) {
  json root;
  if (!ParseJsonFile(path, root, issues)) return std::nullopt;
  return read(root, issues);
}

}  // namespace

std::optional<Config> ReadConfig(const json& root, ContentIssues& issues) {
  JsonObjectReader r(&root, "$", issues);
  if (!r.valid()) return std::nullopt;
  Config config;
  {
    JsonObjectReader lobby = r.Object("lobby", kRequired);
    if (lobby.valid()) {
      lobby.FloatIn("durationConnectedOtherPlayers", config.lobby.durationConnectedOtherPlayers, -600, 600);
      lobby.ReportUnknownKeys();
    }
  }
  {
    JsonObjectReader enemies = r.Object("enemies", kRequired);
    if (enemies.valid()) {
      for (const auto& [node, path] : enemies.Array("materials", kRequired)) {
        // The default name uses the count before the push, so the first material starts as
        // "Enemy0" and the third as "Enemy2".
        MaterialAsset material{"Enemy" + std::to_string(config.enemies.materials.size()), {1, 1, 1, 1}};
        ReadMaterialValue(*node, path, material, issues);
        config.enemies.materials.push_back(material);
      }
      enemies.ReportUnknownKeys();
    }
  }
  for (const auto& [node, path] : r.Array("nicknames", kRequired)) {
    std::string nickname;
    ReadStringValue(*node, path, nickname, issues);
    // Added even if the entry could not be read, which keeps list positions equal to those in the
    // JSON array.
    config.nicknames.push_back(nickname);
  }
  r.FloatIn("enemyDefaultSpeed", config.enemyDefaultSpeed, 0, 100);
  {
    // Not marked as required, unlike the objects above: without a usable one, Config keeps its own
    // defaults.
    JsonObjectReader m = r.Object("destroyBlockPMaterial");
    if (m.valid()) {
      m.FloatIn("dynamicFriction", config.destroyBlockPMaterial.dynamicFriction, 0, 10);
      m.FloatIn("staticFriction", config.destroyBlockPMaterial.staticFriction, 0, 10);
      m.FloatIn("bounciness", config.destroyBlockPMaterial.bounciness, 0, 1);
      m.ReportUnknownKeys();
    }
  }
  r.Accept("comment");
  r.ReportUnknownKeys();
  return config;
}

std::optional<LevelGroupConfig> ReadLevelGroupConfig(const json& root, ContentIssues& issues) {
  JsonObjectReader r(&root, "$", issues);
  if (!r.valid()) return std::nullopt;
  LevelGroupConfig config;
  for (const auto& [node, path] : r.Array("groups", kRequired)) {
    JsonObjectReader g(node, path, issues);
    LevelGroupConfig::Group group;
    if (g.valid()) {
      g.String("name", group.name);
      g.String("sprite", group.sprite, kRequired);
      for (const auto& [levelNode, levelPath] : g.Array("levels", kRequired)) {
        std::string level;
        ReadStringValue(*levelNode, levelPath, level, issues);
        group.levels.push_back(level);
      }
      g.ReportUnknownKeys();
    }
    // Outside the validity check on purpose: if the second of three groups is unusable, a default
    // group holds its place and the third stays at index 2.
    config.groups.push_back(std::move(group));
  }
  r.Accept("comment");
  r.ReportUnknownKeys();
  return config;
}

std::optional<HatConfig> ReadHatConfig(const json& root, ContentIssues& issues) {
  JsonObjectReader r(&root, "$", issues);
  if (!r.valid()) return std::nullopt;
  HatConfig config;
  for (const auto& [node, path] : r.Array("hats", kRequired)) {
    JsonObjectReader h(node, path, issues);
    HatConfig::Hat hat;
    if (h.valid()) {
      h.String("name", hat.name, kRequired);
      h.String("sprite", hat.sprite, kRequired);
      h.String("look", hat.look, kRequired);
      h.Bool("isIgnore", hat.isIgnore);
      h.ReportUnknownKeys();
    }
    // A hat's index serves as its id in the hat shop's cells, so dropping a bad entry would shift
    // the ids after it.
    config.hats.push_back(std::move(hat));
  }
  r.Accept("comment");
  r.ReportUnknownKeys();
  return config;
}

std::optional<AdConfig> ReadAdConfig(const json& root, ContentIssues& issues) {
  JsonObjectReader r(&root, "$", issues);
  if (!r.valid()) return std::nullopt;
  AdConfig config;
  r.Bool("isActiveOnAndroid", config.isActiveOnAndroid, kRequired);
  r.Bool("isActiveOnIOS", config.isActiveOnIOS, kRequired);
  r.String("sdkKey", config.sdkKey, kRequired);
  {
    // Both platforms' ad units are required, even when that platform's active flag is false.
    JsonObjectReader a = r.Object("androidAdUnitId", kRequired);
    if (a.valid()) ReadAdUnitId(a, config.androidAdUnitId);
  }
  {
    JsonObjectReader i = r.Object("iosAdUnitId", kRequired);
    if (i.valid()) ReadAdUnitId(i, config.iosAdUnitId);
  }
  r.Accept("comment");
  r.ReportUnknownKeys();
  return config;
}

std::optional<Config> LoadConfig(const std::string& path, ContentIssues& issues) {
  return LoadWith<Config>(path, issues, ReadConfig);
}
std::optional<LevelGroupConfig> LoadLevelGroupConfig(const std::string& path, ContentIssues& issues) {
  return LoadWith<LevelGroupConfig>(path, issues, ReadLevelGroupConfig);
}
std::optional<HatConfig> LoadHatConfig(const std::string& path, ContentIssues& issues) {
  return LoadWith<HatConfig>(path, issues, ReadHatConfig);
}
std::optional<AdConfig> LoadAdConfig(const std::string& path, ContentIssues& issues) {
  return LoadWith<AdConfig>(path, issues, ReadAdConfig);
}

}  // namespace Client::AssetFiles
