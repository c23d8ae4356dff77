/*
 * Captures and restores the state a run starts from, and judges a headless playback at its end.
 * The save's bytes can be read out and later put back in the same place, while a hash over the
 * content files tells whether the game's data is still what it was. The final check prints the
 * player's outcome, compares it with the recorded one and turns the result into an exit code; a
 * version or content change is mentioned only when the outcomes differ.
 */
#include "replay/ReplayRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "content/ContentCatalog.h"
#include "engine/core/DataDirectory.h"
#include "frame/GameSaves.h"
#include "kestrum/SaveBin.h"

namespace Client {

const char* GameVersion();

namespace {

// Mixes the bare file name, a zero byte, the contents and another zero byte into the running hash.
// The folder is left out, so the same files in another place hash the same. A file that cannot be
// opened still adds its name.
void HashFile(const std::string& path, std::uint64_t& hash) {
  std::ifstream in(path, std::ios::binary);
  const std::string name = std::filesystem::path(path).filename().string();
  auto mix = [&hash](unsigned char c) {
    hash ^= c;
    hash *= 1099511628211ull;
  };
  for (unsigned char c : name) mix(c);
  mix(0);
  char buffer[65536];
  // The last block is usually short: read() then fails, but gcount() still counts the bytes that
  // came, so they are hashed too.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    for (std::streamsize i = 0; i < in.gcount(); ++i) mix(static_cast<unsigned char>(buffer[i]));
  mix(0);
}

}  // namespace

// The hash runs on from file to file, so the order of the files counts as well as their contents.
std::string ContentFingerprint() {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const std::string& file : ContentCatalog::JsonFilesIn(ContentCatalog::ConfigDir())) HashFile(file, hash);
  for (const std::string& file : ContentCatalog::ShippedLevelFiles()) HashFile(file, hash);
  HashFile(ContentCatalog::LevelGroupConfigFile(), hash);
  return fmt::format("{:016x}", hash);
}

std::string ReadSaveBytes() {
  const std::string path = Kestrum::SaveBin::GetPath(GameSaves::kSaveName);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return "";
  if (std::filesystem::file_size(path, ec) > kMaxSaveBytes || ec) return "";
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool PlaceSave(const std::string& bytes, std::string& error) {
  const std::string path = Kestrum::SaveBin::GetPath(GameSaves::kSaveName);
  if (path.empty()) {
    error = "no data folder for the replay's save";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.flush();
  // An error from create_directories is not looked at above; a folder that is still missing shows
  // here, as a stream that never opened.
  if (!out) {
    error = "cannot write the replay's save to " + path;
    return false;
  }
  return true;
}

// Gives one reason at most: a different version hides a content change. Fields left empty in the
// header are skipped, so a script that names neither gets no warning.
std::string DescribeVersionChange(const ReplayHeader& header) {
  std::string out;
  if (!header.version.empty() && header.version != GameVersion())
    out = fmt::format("this replay was recorded by floodtower {}, this is {}: the rules may have changed since, "
                      "so the match may play out differently",
                      header.version, GameVersion());
  else if (!header.contentFingerprint.empty() && header.contentFingerprint != ContentFingerprint())
    out = "the levels or the game's settings changed since this replay was recorded, so the match may play out "
          "differently";
  return out;
}

int FinishReplayCheck(const ReplayPlayer& player, const std::string& file) {
  const Replay& replay = player.replay();
  const ReplayOutcome now = player.Outcome();
  std::printf("%s", DescribeOutcome(now).c_str());
  if (!player.failure().empty()) {
    std::fprintf(stderr, "floodtower: %s: the script failed: %s\n", file.c_str(), player.failure().c_str());
    return kReplayScriptFailed;
  }
  // Without a recorded outcome, a script passes by reaching its end, but a recording cannot be
  // judged.
  if (!replay.outcome) {
    if (replay.script) {
      std::printf("the script ran to its end\n");
      return kReplaySame;
    }
    std::fprintf(stderr,
                 "floodtower: %s holds no recorded outcome (the recording was cut short): there is nothing to "
                 "compare with\n",
                 file.c_str());
    return kReplayUnusable;
  }
  const std::vector<std::string> differences = CompareOutcomes(*replay.outcome, now);
  if (differences.empty()) {
    std::printf("the outcome is the recorded one\n");
    return kReplaySame;
  }
  std::printf("the outcome differs from the recorded one:\n");
  for (size_t i = 0; i < differences.size() && i < 20; ++i) std::printf("  %s\n", differences[i].c_str());
  // With 23 differences, 20 are listed and this adds "... and 3 more".
  if (differences.size() > 20) std::printf("  ... and %zu more\n", differences.size() - 20);
  const std::string change = DescribeVersionChange(replay.header);
  if (!change.empty()) std::printf("(%s)\n", change.c_str());
  return kReplayDiffers;
}

std::string ReplaysFolder() {
  const std::string dir = engine::DataDirectory::Path();
  // The name is appended without a separator, so the data path has to end in one.
  return dir.empty() ? "" : dir + "replays/";
}

}  // namespace Client
