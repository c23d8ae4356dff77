/*
 * Exercises NavMeshCache against real files in a temp folder: a mesh is baked and stored, then
 * served from memory or from its file, and the Source reported by Get tells the test which of
 * these happened. The cache's folder and its kept meshes are static state shared by the whole
 * process, so the fixture resets both around each cache test. Calling ClearMemory between two Gets
 * plays the part of a new run, since the second one can no longer be answered from memory. The
 * last test leaves the cache out and hands damaged tile bytes straight to NavMesh::FromData.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "engine/nav/NavMeshCache.h"

using engine::NavMeshCache;
using Source = engine::NavMeshCache::Source;
using navtest::Tower;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty vector, so a missing cache file shows up as a
// mismatch in the comparison and not as an error here.
std::vector<char> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes have reached the
// file before the caller reads it again. A failed open is silent, and parent folders are not
// created.
void WriteAll(const fs::path& p, const std::vector<char>& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sets (or with nullopt clears) an environment variable for the object's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once setenv or unsetenv changes the same variable.
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  // Holds nullopt when the variable was not set before, which the destructor restores by unsetting
  // it, not by setting an empty value.
  std::optional<std::string> old_;
};

// A cache folder of the test's own under the temp folder, and no meshes kept in memory.
class NavMeshCacheTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder, and the
  // removal clears what an aborted run with the same id left behind. The folder is not created
  // here: tests that need it before a bake must make it themselves.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("ft-navcache-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    NavMeshCache::SetFolder(folder_.string());
    NavMeshCache::ClearMemory();
  }
  void TearDown() override {
    NavMeshCache::SetFolder("");
    NavMeshCache::ClearMemory();
    fs::remove_all(folder_);
  }

  // Uses EXPECT because ASSERT macros need a function returning void; a null mesh therefore still
  // comes back, and callers that dereference it should assert on it first.
  std::unique_ptr<engine::NavMesh> Get(const engine::NavMeshSource& src, Source& from) {
    std::string error;
    auto mesh = NavMeshCache::Get(src, {}, &error, &from);
    EXPECT_TRUE(mesh) << error;
    return mesh;
  }

  fs::path folder_;
};

TEST_F(NavMeshCacheTest, ALevelIsBakedOnceThenComesFromItsFileAndFromMemory) {
  const Tower tower{3, 1.5f, true};
  Source from{};
  auto baked = Get(tower.Source(), from);
  ASSERT_TRUE(baked);
  EXPECT_EQ(from, Source::Baked);
  // The key is computed apart from the bake, with the same default settings that Get passes, so
  // this names the very file that the bake should have written.
  const fs::path file = NavMeshCache::FileOf(NavMeshCache::KeyOf(tower.Source(), {}));
  EXPECT_TRUE(fs::exists(file)) << "the bake is stored in the cache folder";
  EXPECT_EQ(file.parent_path(), folder_);

  auto again = Get(tower.Source(), from);
  EXPECT_EQ(from, Source::Memory) << "the same level played again in one run";
  // Without this the next Get would be answered from memory again and the file would not be read.
  NavMeshCache::ClearMemory();
  auto loaded = Get(tower.Source(), from);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(from, Source::File) << "the next run reads the file";

  EXPECT_EQ(loaded->Data(), baked->Data()) << "the very mesh that was baked";
  EXPECT_EQ(loaded->polygonCount(), baked->polygonCount());
  EXPECT_EQ(loaded->boundsMin(), baked->boundsMin());
  const auto path = loaded->CalculatePath(tower.Point(0, 0, 0), tower.Point(2, 0, 0));
  EXPECT_EQ(path.status, engine::NavPathStatus::Complete) << "the loaded mesh answers path queries";
  EXPECT_EQ(path.corners, baked->CalculatePath(tower.Point(0, 0, 0), tower.Point(2, 0, 0)).corners);

  // Switching the stairs off on one copy leaves the kept mesh as it was baked.
  loaded->SetAreaEnabled(engine::NavArea::Bridge, false);
  auto fresh = Get(tower.Source(), from);
  EXPECT_TRUE(fresh->IsAreaEnabled(engine::NavArea::Bridge)) << "every load is a mesh of its own";
}

TEST_F(NavMeshCacheTest, TheKeyChangesWithTheGeometryAndTheBakeSettings) {
  const Tower tower{2, 0.6f, true};
  const auto key = NavMeshCache::KeyOf(tower.Source(), {});
  EXPECT_EQ(NavMeshCache::KeyOf(tower.Source(), {}), key);
  engine::NavMeshSource moved = tower.Source();
  // The last box is the top step of the stair, as the tower adds its floors first. A shift of 0.01
  // is enough to require a new key.
  moved.boxes.back().center.x += 0.01f;
  EXPECT_NE(NavMeshCache::KeyOf(moved, {}), key) << "an edited level is baked again";
  engine::NavMeshSource other = tower.Source();
  // The tower's stairs are Bridge by default, so this changes the area and leaves the shape alone.
  other.boxes.back().area = engine::NavArea::Walkable;
  EXPECT_NE(NavMeshCache::KeyOf(other, {}), key) << "an area changed";
  engine::NavMeshSettings coarse;
  coarse.cellSize = 0.2f;
  EXPECT_NE(NavMeshCache::KeyOf(tower.Source(), coarse), key) << "other bake settings";
}

// Puts unusable contents under the right file name and expects a fresh bake, not an error or a
// wrong mesh. Comparing the rewritten file with the first one also requires that baking the same
// source twice gives identical bytes.
TEST_F(NavMeshCacheTest, ABrokenOrStaleFileIsBakedAgainAndReplaced) {
  const Tower tower{2, 0.6f, true};
  const engine::NavMeshSource src = tower.Source();
  const fs::path file = NavMeshCache::FileOf(NavMeshCache::KeyOf(src, {}));
  Source from{};
  ASSERT_TRUE(Get(src, from));
  const std::vector<char> good = ReadAll(file);
  // Guards the offsets used below: the 48-byte cut and the byte flipped near the end both need a
  // file longer than its header.
  ASSERT_GT(good.size(), 48u);
  // The header's checksum covers the tile; its first bytes after the 48-byte header are
  // the tile's own header (magic, version, then the counts).
  const Tower otherTower{3, 1.5f, true};
  // This file is intact and passes as a cache file in its own right, so damage checks cannot turn
  // it down; it has to be recognised as belonging to another key.
  const fs::path otherFile = NavMeshCache::FileOf(NavMeshCache::KeyOf(otherTower.Source(), {}));
  ASSERT_TRUE(Get(otherTower.Source(), from));
  const std::vector<char> otherGood = ReadAll(otherFile);

  struct Case {
    const char* what;
    // The contents are made when the case runs. The lambdas refer to good and otherGood by
    // reference, so both must stay alive and unchanged through the loop.
    std::function<std::vector<char>()> bytes;
  } cases[] = {
      {"an empty file", [] { return std::vector<char>{}; }},
      {"a file cut short", [&] { return std::vector<char>(good.begin(), good.begin() + good.size() / 2); }},
      {"a header only", [&] { return std::vector<char>(good.begin(), good.begin() + 48); }},
      {"a flipped byte in the tile",
       [&] {
         auto b = good;
         b[b.size() - 7] ^= 0x5a;
         return b;
       }},
      {"a flipped byte in the header",
       [&] {
         auto b = good;
         // Index 9 lies within the 48-byte header, so the tile bytes stay as they were and the
         // header itself must give the damage away.
         b[9] ^= 0x01;
         return b;
       }},
      {"text", [] {
         // The text is 65 characters long, more than the 48-byte header, so it cannot be turned
         // down merely for being too short to hold one.
         const std::string t = "not a navmesh at all, just some words written over the cache file";
         return std::vector<char>(t.begin(), t.end());
       }},
      {"another level's mesh under this level's name", [&] { return otherGood; }},
  };
  for (const Case& c : cases) {
    WriteAll(file, c.bytes());
    // The previous Get left this mesh in memory, and it would hide the broken file just written.
    NavMeshCache::ClearMemory();
    auto mesh = Get(src, from);
    ASSERT_TRUE(mesh) << c.what;
    EXPECT_EQ(from, Source::Baked) << c.what << " is not used";
    EXPECT_EQ(ReadAll(file), good) << c.what << " is replaced by the new bake";
    EXPECT_EQ(mesh->CalculatePath(tower.Point(0, 0, 0), tower.Point(1, 0, 0)).status, engine::NavPathStatus::Complete)
        << c.what;
  }
}

// A regular file stands where a parent folder would have to be, so creating the cache folder fails
// even for a user whom permission bits would not stop.
TEST_F(NavMeshCacheTest, AFolderThatCannotBeWrittenOnlyCostsTheBake) {
  fs::create_directories(folder_);
  WriteAll(folder_ / "blocked", {'x'});
  NavMeshCache::SetFolder((folder_ / "blocked" / "sub").string());  // under a file: never a folder
  const Tower tower{2, 0.6f, true};
  Source from{};
  ASSERT_TRUE(Get(tower.Source(), from));
  EXPECT_EQ(from, Source::Baked);
  // With memory emptied, a second bake proves that the failed write left nothing to load.
  NavMeshCache::ClearMemory();
  ASSERT_TRUE(Get(tower.Source(), from));
  EXPECT_EQ(from, Source::Baked) << "nothing could be kept, so it is baked again";
}

TEST_F(NavMeshCacheTest, WithoutAFolderNothingIsWritten) {
  NavMeshCache::SetFolder("");
  const Tower tower{2, 0.6f, true};
  Source from{};
  ASSERT_TRUE(Get(tower.Source(), from));
  EXPECT_EQ(NavMeshCache::FileOf(NavMeshCache::KeyOf(tower.Source(), {})), "");
  // SetUp removed this folder, so its absence shows that the bake did not write to the folder set
  // earlier.
  EXPECT_FALSE(fs::exists(folder_));
  ASSERT_TRUE(Get(tower.Source(), from));
  EXPECT_EQ(from, Source::Memory) << "a run still bakes a level only once";
}

// An absolute XDG_CACHE_HOME wins over HOME; a relative one is passed over in favour of HOME's
// .cache folder, and with neither variable set there is no default folder.
TEST_F(NavMeshCacheTest, TheDefaultFolderIsTheUsersCacheFolder) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  } cases[] = {
      {"/tmp/xdg-cache", "/home/someone", "/tmp/xdg-cache/floodtower/navmeshes/"},
      {std::nullopt, "/home/someone", "/home/someone/.cache/floodtower/navmeshes/"},
      {"relative/cache", "/home/someone", "/home/someone/.cache/floodtower/navmeshes/"},
      {"", "/home/someone", "/home/someone/.cache/floodtower/navmeshes/"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // Both guards live for one pass of the loop, so the real environment is back before the next
    // case starts and after the last one ends.
    ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(NavMeshCache::DefaultFolder(), c.expected) << c.xdg.value_or("(unset)") << " / " << c.home.value_or("(unset)");
  }
}

TEST(NavMeshDataTest, BytesThatAreNotATileAreRefused) {
  const Tower tower{2, 0.6f, true};
  auto mesh = engine::NavMesh::Build(tower.Source());
  ASSERT_TRUE(mesh);
  // A copy of the tile that can be damaged freely while the mesh stays intact. No cache header or
  // checksum is involved here, so FromData has to find the faults itself.
  std::vector<unsigned char> data = mesh->Data();
  ASSERT_FALSE(data.empty());
  std::string error;
  EXPECT_TRUE(engine::NavMesh::FromData(data.data(), data.size(), {}, &error)) << error;
  // The tile's header is untouched and still describes the full length, so the missing 4 bytes
  // show only when that is compared with the size passed in.
  EXPECT_FALSE(engine::NavMesh::FromData(data.data(), data.size() - 4, {}, &error)) << "a tile cut short";
  EXPECT_FALSE(engine::NavMesh::FromData(data.data(), 10, {}, &error)) << "less than a tile header";
  auto wrongCounts = data;
  // This is byte 24. Flipping a bit keeps the vector's length, so the fault lies purely in counts
  // that no longer add up to the data's size.
  wrongCounts[8 + 4 * 4] ^= 0x10;  // inside the counts that follow magic, version, x, y and layer
  EXPECT_FALSE(engine::NavMesh::FromData(wrongCounts.data(), wrongCounts.size(), {}, &error)) << "counts off the size";
  auto wrongMagic = data;
  wrongMagic[0] ^= 0xff;
  EXPECT_FALSE(engine::NavMesh::FromData(wrongMagic.data(), wrongMagic.size(), {}, &error));
  EXPECT_NE(error.find("navmesh data"), std::string::npos) << error;
}

}  // namespace
