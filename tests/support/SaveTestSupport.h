#pragma once
// Helpers shared by the save-store tests: fixture files and a private data directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/DataDirectory.h"
#include "hats/HatConfig.h"

namespace SaveTest {

inline std::string FixturePath(const std::string& relative) {
  return std::string(FLOODTOWER_FIXTURES_DIR) + "/nrbf/" + relative;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> Fixture(const std::string& relative) {
  auto bytes = ReadBytes(FixturePath(relative));
  EXPECT_FALSE(bytes.empty()) << "fixture " << relative << " should exist and hold bytes";
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Points the data directory at a fresh temporary folder for the lifetime of the object,
// so that no test touches the real user's data.
class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "floodtower-saves-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(root_.empty()) << "a temporary data directory should be created";
    engine::DataDirectory::SetOverride(root_);
  }
  ~TempDataDir() {
    engine::DataDirectory::SetOverride("");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::string& Root() const { return root_; }
  std::string Folder() const { return root_ + "/KestrumSaves"; }
  std::string SaveFile(const std::string& name = "gs") const { return Folder() + "/" + name; }
  // Puts `bytes` where the save of `name` lives, creating the folder.
  void PlaceSave(const std::vector<std::uint8_t>& bytes, const std::string& name = "gs") const {
    std::filesystem::create_directories(Folder());
    WriteBytes(SaveFile(name), bytes);
  }

 private:
  std::string root_;
};

// A hat catalogue of `n` hats, for loads that clean the owned hats against it.
inline Client::HatConfig Hats(int n) {
  Client::HatConfig c;
  c.hats.resize(static_cast<std::size_t>(n));
  return c;
}

}  // namespace SaveTest
