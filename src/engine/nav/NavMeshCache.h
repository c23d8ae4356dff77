#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/nav/NavMesh.h"

namespace engine {

// Baked navmeshes kept by what they are baked from, so a level is baked once per machine:
// the key is a hash of the ground geometry, the bake settings and the format versions (of
// this cache and of Detour). Each mesh is one file "<key>.navmesh" in the cache folder (none
// set: no files), and the last few are also kept in memory for levels played again in one run.
// A file that cannot be read, is cut short, damaged (its checksum) or stale (another key or
// version) is ignored and baked again over; a folder that cannot be written only costs the
// bake next time.
class NavMeshCache {
 public:
  // Where the files go; empty (the default, and what tests keep) writes none.
  static void SetFolder(const std::string& folder);
  static const std::string& Folder();
  // The game's folder in the user's cache ($XDG_CACHE_HOME, else ~/.cache): ".../floodtower/navmeshes/";
  // empty when neither is set.
  static std::string DefaultFolder();

  // The mesh of `source` baked with `settings`: from memory, from its file, or baked now
  // (and then stored). Null with *error as NavMesh::Build gives it when the bake fails.
  // `from` (when given) says where it came from.
  enum class Source { Memory, File, Baked };
  static std::unique_ptr<NavMesh> Get(const NavMeshSource& source, const NavMeshSettings& settings,
                                      std::string* error = nullptr, Source* from = nullptr);

  static std::uint64_t KeyOf(const NavMeshSource& source, const NavMeshSettings& settings);
  // The file a mesh of this key is kept in ("" without a folder).
  static std::string FileOf(std::uint64_t key);
  // Forgets the meshes kept in memory (tests, benchmarks of the file path).
  static void ClearMemory();

  // Raise when NavMesh::Build makes something else from the same input.
  static constexpr std::uint32_t kBakeVersion = 1;
  // Files kept in the folder; the oldest beyond this are removed when one is written.
  static constexpr int kMaxFiles = 256;
  static constexpr int kMaxInMemory = 8;
};

}  // namespace engine
