/*
 * Returns a navmesh for given ground geometry and settings, and bakes only when no usable copy is
 * kept. Get hashes its input to a key, tries the bytes in memory, then the file named after the
 * key, and last NavMesh::Build, whose bytes are then stored in both places. A file refused by a
 * check leads to a new bake that tries to write over it. The folder, the kept bytes and the
 * once-only warning live in one State; its mutex is held for short steps, not across a bake or the
 * reading of a file.
 */
#include "engine/nav/NavMeshCache.h"

#include <unistd.h>

#include <DetourNavMesh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/DataDirectory.h"
#include "engine/core/Fnv1a.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'F', 'T', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr std::uint32_t kFileFormat = 1;
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;  // far above any level's mesh

// What precedes the tile's bytes in a file.
struct FileHeader {
  char magic[8];
  std::uint32_t fileFormat;
  std::uint32_t bakeVersion;
  std::uint32_t detourVersion;
  // Fills bytes 20 to 23, so that key starts at offset 24 without padding of unset value before
  // it.
  std::uint32_t reserved;
  std::uint64_t key;
  std::uint64_t payloadSize;
  std::uint64_t checksum;  // of the payload
};
// 8 + 4 * 4 + 3 * 8 = 48: no padding, so the struct can go to and from a file as raw bytes. A
// changed layout needs a new kFileFormat, or old files would be read with the wrong fields.
static_assert(sizeof(FileHeader) == 48 && std::is_trivially_copyable_v<FileHeader>);

// Level geometries are told apart by their hash, with their points' coordinates.
class Hasher : public Fnv1a {
 public:
  void Vec(const glm::vec3& v) {
    Value(v.x);
    Value(v.y);
    Value(v.z);
  }
};

std::uint64_t Checksum(const unsigned char* data, size_t size) {
  Hasher h;
  h.Bytes(data, size);
  return h.hash();
}

struct Kept {
  std::uint64_t key;
  std::vector<unsigned char> data;
};

struct State {
  std::mutex mutex;  // a level may be built beside the thread that set the folder
  std::string folder;
  std::deque<Kept> memory;  // the most recently used last
  bool saidUnwritable = false;
};

State& S() {
  static State state;
  return state;
}

// The kept bytes of `key` (moved to the back as the most recent), or empty.
std::vector<unsigned char> FromMemory(std::uint64_t key) {
  State& s = S();
  const std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = std::find_if(s.memory.begin(), s.memory.end(), [key](const Kept& k) { return k.key == key; });
  if (it == s.memory.end()) return {};
  // Moved out first: the erase destroys this element and invalidates the iterator.
  Kept kept = std::move(*it);
  s.memory.erase(it);
  s.memory.push_back(std::move(kept));
  // A copy, made under the lock: another thread may evict the entry as soon as the lock is gone.
  return s.memory.back().data;
}

void Remember(std::uint64_t key, std::vector<unsigned char> data) {
  State& s = S();
  const std::lock_guard<std::mutex> lock(s.mutex);
  // Drops an older entry of the same key, so a key is kept once and the newest bytes win. With 8
  // meshes kept, a ninth key pushes out the front one, the least recently used.
  s.memory.erase(std::remove_if(s.memory.begin(), s.memory.end(), [key](const Kept& k) { return k.key == key; }),
                 s.memory.end());
  s.memory.push_back({key, std::move(data)});
  while (s.memory.size() > static_cast<size_t>(NavMeshCache::kMaxInMemory)) s.memory.pop_front();
}

// The tile bytes of the file, or empty with `why` (empty too when there is no file).
std::vector<unsigned char> ReadFile(const std::string& path, std::uint64_t key, std::string& why) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return {};  // no file yet (or not readable as one): baked without a word
  // Checked before the buffer is allocated: the upper limit (64 MiB) bounds the allocation, the
  // lower one makes sure the header copy below stays inside the buffer.
  if (size < sizeof(FileHeader) || size > kMaxFileBytes) {
    why = "its size is wrong";
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    why = "it cannot be read";
    return {};
  }
  FileHeader header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  // Magic and format come first, since the other fields mean something only in a file of this
  // layout.
  if (std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || header.fileFormat != kFileFormat) {
    why = "it is not a navmesh cache file of this format";
    return {};
  }
  if (header.bakeVersion != NavMeshCache::kBakeVersion || header.detourVersion != DT_NAVMESH_VERSION ||
      header.key != key) {
    why = "it is stale";
    return {};
  }
  const unsigned char* payload = bytes.data() + sizeof(header);
  const size_t payloadSize = bytes.size() - sizeof(header);
  // The size catches a file that was cut short or grew, the checksum one whose bytes changed at
  // equal length.
  if (header.payloadSize != payloadSize || header.checksum != Checksum(payload, payloadSize)) {
    why = "it is damaged";
    return {};
  }
  return std::vector<unsigned char>(payload, payload + payloadSize);
}

// Removes the oldest files beyond the limit.
void Prune(const std::string& folder) {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  // Temporary files end in ".tmp.<pid>", so their extension differs and they are neither counted
  // nor removed here.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".navmesh") files.emplace_back(entry.last_write_time(ec), entry.path());
  if (files.size() <= static_cast<size_t>(NavMeshCache::kMaxFiles)) return;
  // Pairs sort by write time, then by path. Loading a file does not renew its time, so age counts
  // from the bake, not from the last use.
  std::sort(files.begin(), files.end());
  // With 258 files, i = 0 and 1 pass the test: the two oldest go and the newest 256 stay.
  for (size_t i = 0; i + NavMeshCache::kMaxFiles < files.size(); ++i) fs::remove(files[i].second, ec);
}

// Writes through a temporary file and a rename, so a reader never sees half a file.
void WriteFile(const std::string& folder, const std::string& path, std::uint64_t key,
               const std::vector<unsigned char>& data) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  FileHeader header{};
  std::memcpy(header.magic, kMagic, sizeof(kMagic));
  header.fileFormat = kFileFormat;
  header.bakeVersion = NavMeshCache::kBakeVersion;
  header.detourVersion = DT_NAVMESH_VERSION;
  header.key = key;
  header.payloadSize = data.size();
  header.checksum = Checksum(data.data(), data.size());
  const std::string temp = fmt::format("{}.tmp.{}", path, static_cast<long>(::getpid()));
  bool written = false;
  {
    // The inner scope closes the stream before the rename. The flush comes before the state is
    // read, so that a write error still held back in the buffer (a full disk) counts as a failure.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.flush();
    written = static_cast<bool>(out);
  }
  // The rename sets ec anew, so an error left by create_directories does not count by itself; a
  // missing folder shows up as a failed open of the temporary file.
  if (written) fs::rename(temp, path, ec);
  if (!written || ec) {
    fs::remove(temp, ec);
    State& s = S();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.saidUnwritable) Log::Info("Nav| the navmesh cache folder {} cannot be written: levels are baked each time", folder);
    s.saidUnwritable = true;
    return;
  }
  Prune(folder);
}

}  // namespace

void NavMeshCache::SetFolder(const std::string& folder) {
  State& s = S();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.folder = folder;
  // FileOf appends the file name directly and Get cuts the folder off at the last slash, so both
  // rely on this ending.
  if (!s.folder.empty() && s.folder.back() != '/') s.folder += '/';
  s.saidUnwritable = false;
}

const std::string& NavMeshCache::Folder() { return S().folder; }

std::string NavMeshCache::DefaultFolder() { return DataDirectory::UserCacheFolder("navmeshes"); }

std::uint64_t NavMeshCache::KeyOf(const NavMeshSource& source, const NavMeshSettings& settings) {
  Hasher h;
  h.Value(kBakeVersion);
  h.Value(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
  const NavMeshSettings& s = settings;
  // Every setting must be hashed, here or just below: one left out could change and still find the
  // mesh baked with its old value.
  for (const float v : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
                        s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength, s.maxSimplificationError,
                        s.detailSampleDistance, s.detailSampleMaxError})
    h.Value(v);
  h.Value(s.maxGridCells);
  // The counts mark where each list ends. Order counts too: the same boxes added in another order
  // give another key.
  h.Value(static_cast<std::uint64_t>(source.boxes.size()));
  // Hashed field by field, not as whole structs: a NavBox has 29 bytes of fields and is padded to
  // 32, and padding bytes may differ between equal boxes.
  for (const NavBox& b : source.boxes) {
    h.Vec(b.center);
    h.Vec(b.size);
    h.Value(b.yawDegrees);
    h.Value(b.area);
  }
  h.Value(static_cast<std::uint64_t>(source.triangles.size()));
  for (const NavTriangle& t : source.triangles) {
    h.Vec(t.a);
    h.Vec(t.b);
    h.Vec(t.c);
    h.Value(t.area);
  }
  return h.hash();
}

std::string NavMeshCache::FileOf(std::uint64_t key) {
  const std::string folder = [] {
    const std::lock_guard<std::mutex> lock(S().mutex);
    return S().folder;
  }();
  // Padded to 16 hex digits: key 0x2a gives "000000000000002a.navmesh".
  return folder.empty() ? std::string() : fmt::format("{}{:016x}.navmesh", folder, key);
}

void NavMeshCache::ClearMemory() {
  const std::lock_guard<std::mutex> lock(S().mutex);
  S().memory.clear();
}

std::unique_ptr<NavMesh> NavMeshCache::Get(const NavMeshSource& source, const NavMeshSettings& settings,
                                           std::string* error, Source* from) {
  const std::uint64_t key = KeyOf(source, settings);
  // Each hit builds a new NavMesh from the bytes, so callers do not share one. If the bytes are
  // refused, the search goes on, and a later Remember replaces them.
  if (const std::vector<unsigned char> kept = FromMemory(key); !kept.empty())
    if (auto mesh = NavMesh::FromData(kept.data(), kept.size(), settings)) {
      if (from) *from = Source::Memory;
      return mesh;
    }
  const std::string path = FileOf(key);
  if (!path.empty()) {
    std::string why;
    std::vector<unsigned char> data = ReadFile(path, key, why);
    if (!data.empty()) {
      std::string refused;
      if (auto mesh = NavMesh::FromData(data.data(), data.size(), settings, &refused)) {
        Remember(key, std::move(data));
        if (from) *from = Source::File;
        return mesh;
      }
      why = refused;
    }
    if (!why.empty()) Log::Info("Nav| the navmesh cache file {} is not used ({}): baking the mesh again", path, why);
  }
  // Only the bake gets the caller's error; refused copies are at most logged.
  std::unique_ptr<NavMesh> mesh = NavMesh::Build(source, settings, error);
  if (!mesh) return nullptr;
  // Taken before the caller has the mesh and can switch areas off, as the bytes would record that.
  std::vector<unsigned char> data = mesh->Data();
  // The folder comes from path, not from State, which SetFolder may have changed during the bake.
  // Writing precedes Remember, which moves the bytes away.
  if (!path.empty() && !data.empty()) WriteFile(path.substr(0, path.rfind('/') + 1), path, key, data);
  if (!data.empty()) Remember(key, std::move(data));
  if (from) *from = Source::Baked;
  return mesh;
}

}  // namespace engine
