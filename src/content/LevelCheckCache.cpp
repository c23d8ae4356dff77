/*
 * Skips a level check whose inputs have passed before. Check builds a key through KeyOf, looks for
 * a file of that name in the configured folder, and runs LevelCheck::CheckLevel only when there is
 * none. A result without issues is then stored by Remember, which also trims the folder. The
 * folder is held in one State shared by the whole program, so SetFolder has to come before Check
 * for passes to be found or kept.
 */
#include "content/LevelCheckCache.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "content/LevelCheck.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Fnv1a.h"

namespace Client::LevelCheckCache {
namespace {

namespace fs = std::filesystem;

// Raise when a pass file should stop counting for reasons the build id does not see.
constexpr std::uint64_t kFormat = 1;

struct State {
  std::mutex mutex;
  std::string folder;
};
State& S() {
  static State state;
  return state;
}

// The GNU build id note of the running program (the linker's hash of its code and data),
// read once from the program's own headers in memory; empty when it has none.
int FindBuildId(dl_phdr_info* info, size_t, void* out) {
  auto* id = static_cast<std::string*>(out);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
    size_t left = ph.p_memsz;
    while (left >= sizeof(ElfW(Nhdr))) {
      ElfW(Nhdr) note;
      std::memcpy(&note, at, sizeof(note));
      // Name and descriptor are each padded to a multiple of four: a 5-byte name takes 8 bytes, a
      // 20-byte id stays 20. The next note starts after the padded sizes.
      const size_t name = (note.n_namesz + 3) & ~size_t{3}, desc = (note.n_descsz + 3) & ~size_t{3};
      const size_t whole = sizeof(note) + name + desc;
      // A note that claims more bytes than remain ends the walk through this segment, so nothing
      // past it is read.
      if (whole > left) break;
      // The length 4 counts the zero that ends "GNU", and the comparison covers it too.
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(at + sizeof(note), "GNU", 4) == 0) {
        id->assign(reinterpret_cast<const char*>(at + sizeof(note) + name), note.n_descsz);
        return 1;
      }
      at += whole;
      left -= whole;
    }
  }
  return 1;  // the first object listed is the program itself: look no further
}

const std::string& BuildId() {
  static const std::string id = [] {
    std::string found;
    dl_iterate_phdr(FindBuildId, &found);
    return found;
  }();
  return id;
}

std::string FileOf(const std::string& folder, std::uint64_t key) { return fmt::format("{}{:016x}.pass", folder, key); }

void Prune(const std::string& folder) {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".pass") files.emplace_back(entry.last_write_time(ec), entry.path());
  if (files.size() <= static_cast<size_t>(kMaxFiles)) return;
  std::sort(files.begin(), files.end());
  // The sort put the oldest first. With 258 files, i takes the values 0 and 1, so two are removed
  // and 256 stay.
  for (size_t i = 0; i + kMaxFiles < files.size(); ++i) fs::remove(files[i].second, ec);
}

void Remember(const std::string& folder, std::uint64_t key) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Opening the temporary stream creates the empty file, and it closes at the end of the
  // statement, before Prune lists the folder.
  std::ofstream(FileOf(folder, key), std::ios::binary | std::ios::trunc);
  Prune(folder);
}

}  // namespace

void SetFolder(const std::string& folder) {
  State& s = S();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.folder = folder;
  // FileOf joins folder and key with nothing between them, so the slash has to be there already.
  if (!s.folder.empty() && s.folder.back() != '/') s.folder += '/';
}

const std::string& Folder() { return S().folder; }

std::string DefaultFolder() { return engine::DataDirectory::UserCacheFolder("levelchecks"); }

std::uint64_t KeyOf(const std::string& text, const Config* config) {
  const std::string& build = BuildId();
  if (build.empty()) return 0;
  engine::Fnv1a h;
  h.Value(kFormat);
  // Each length goes in ahead of its bytes, so shifting characters between neighbouring fields
  // changes what is hashed.
  h.Value(build.size());
  h.Bytes(build.data(), build.size());
  // The only thing the level check reads from Config; no Config is another key.
  h.Value(config ? config->nicknames.size() + 1 : 0);
  h.Value(text.size());
  h.Bytes(text.data(), text.size());
  const std::uint64_t key = h.hash();
  // 0 is kept for "no key", so a hash that happens to be 0 becomes 1.
  return key == 0 ? 1 : key;
}

ContentIssues Check(const std::string& text, const LevelData& level, const Config* config, bool* checked) {
  // The folder is copied under the lock, which is released before the slow part: the check itself
  // runs without holding it.
  const std::string folder = [] {
    const std::lock_guard<std::mutex> lock(S().mutex);
    return S().folder;
  }();
  const std::uint64_t key = folder.empty() ? 0 : KeyOf(text, config);
  std::error_code ec;
  if (key != 0 && fs::is_regular_file(FileOf(folder, key), ec)) {
    if (checked) *checked = false;
    return {};
  }
  if (checked) *checked = true;
  ContentIssues issues = LevelCheck::CheckLevel(level, config);
  if (key != 0 && issues.empty()) Remember(folder, key);
  return issues;
}

}  // namespace Client::LevelCheckCache
