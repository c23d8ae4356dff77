/*
 * Checks that engine::DropCleanFilePages releases the resident pages of read-only mappings of a
 * named file, and that it keeps mappings which are writable, hold a changed page or belong to
 * another file. The fixture writes a four-page temporary file and maps it privately. A test
 * touches the pages to make them resident, calls the function, then compares the returned byte
 * count and the kernel's resident size with what it expects.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/StartupMemory.h"

namespace {

constexpr size_t kPages = 4;

// The resident size of the mapping that starts at `start`, from /proc/self/smaps (kB).
long ResidentKb(const void* start) {
  char prefix[32];
  // A mapping's header line in smaps starts with its address range in plain hex, so the start
  // address followed by a dash picks out the mapping that begins exactly there.
  std::snprintf(prefix, sizeof prefix, "%lx-", reinterpret_cast<unsigned long>(start));
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) inside = true;
    // The first Rss line after the header belongs to that mapping, as its details follow its
    // header.
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  // Differs from 0, which means mapped but with nothing resident.
  return -1;
}

class StartupMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    path_ = std::filesystem::temp_directory_path() / ("floodtower-pages-" + std::to_string(getpid()) + ".bin");
    std::vector<char> bytes(kPages * page_);
    // Page p is filled with p + 1: with 4096-byte pages, byte 4095 holds 1 and byte 4096 holds 2.
    // No page is zero, so an empty page can't pass for file content.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(1 + i / page_);
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before it is opened and mapped.
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fd_ = open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    for (void* m : maps_) munmap(m, kPages * page_);
    if (fd_ >= 0) close(fd_);
    std::filesystem::remove(path_);
  }
  char* Map(int protection) {
    void* m = mmap(nullptr, kPages * page_, protection, MAP_PRIVATE, fd_, 0);
    EXPECT_NE(m, MAP_FAILED);
    maps_.push_back(m);
    return static_cast<char*>(m);
  }
  int Sum(const char* m) const {
    int sum = 0;
    // One read per page is enough to bring that page in. Unchanged content adds up to 1 + 2 + 3 +
    // 4 = 10.
    for (size_t p = 0; p < kPages; ++p) sum += m[p * page_];
    return sum;
  }

  size_t page_ = 4096;
  std::filesystem::path path_;
  int fd_ = -1;
  std::vector<void*> maps_;
};

TEST_F(StartupMemoryTest, CleanReadOnlyPagesAreDroppedAndReadBackTheSame) {
  const char* clean = Map(PROT_READ);
  ASSERT_EQ(Sum(clean), 1 + 2 + 3 + 4);  // every page touched: resident
  ASSERT_EQ(ResidentKb(clean), static_cast<long>(kPages * page_ / 1024));
  EXPECT_EQ(engine::DropCleanFilePages(path_.filename().string()), kPages * page_);
  EXPECT_EQ(ResidentKb(clean), 0) << "the pages left this process";
  EXPECT_EQ(Sum(clean), 1 + 2 + 3 + 4) << "and come back from the file on the next read";
}

TEST_F(StartupMemoryTest, AMappingHoldingAChangedPageIsKept) {
  // Like relocated data: written once, then made read-only.
  char* changed = Map(PROT_READ | PROT_WRITE);
  // The write gives this process a private copy of the first page. The file still has 1 there, so
  // dropping the copy would lose the 100.
  changed[0] = 100;
  ASSERT_EQ(mprotect(changed, kPages * page_, PROT_READ), 0);
  char* writable = Map(PROT_READ | PROT_WRITE);  // still writable: never dropped
  ASSERT_EQ(Sum(writable), 10);
  // The name matches both mappings, so a result of 0 covers the changed one and the writable one
  // together.
  EXPECT_EQ(engine::DropCleanFilePages(path_.filename().string()), 0u);
  EXPECT_EQ(changed[0], 100) << "the changed copy is not replaced by the file's byte";
  EXPECT_EQ(ResidentKb(writable), static_cast<long>(kPages * page_ / 1024));
}

TEST_F(StartupMemoryTest, OtherFilesAreLeftAlone) {
  const char* clean = Map(PROT_READ);
  ASSERT_EQ(Sum(clean), 10);
  EXPECT_EQ(engine::DropCleanFilePages("/no-such-library-here"), 0u);
  EXPECT_EQ(ResidentKb(clean), static_cast<long>(kPages * page_ / 1024));
}

}  // namespace
