#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/GlDriverPreload.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

// LIBGL_DRIVERS_PATH is where Mesa looks then, and only there: the first of its folders that
// holds the driver names the file; none that does means nothing to load.
TEST(GlDriverPreloadTest, TheDriverFolderListNamesTheFirstFolderHoldingTheDriver) {
  const fs::path root = fs::temp_directory_path() / ("ft-driver-path-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "empty");
  fs::create_directories(root / "first");
  fs::create_directories(root / "second");
  std::ofstream(root / "first" / "swrast_dri.so") << "x";
  std::ofstream(root / "second" / "swrast_dri.so") << "x";
  const std::string empty = (root / "empty").string(), first = (root / "first").string(),
                    second = (root / "second").string();
  ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "1");  // the same answer with or without a GPU
  struct Case {
    std::string list;
    std::string expected;
  };
  const Case cases[] = {
      {empty + ":" + first, first + "/swrast_dri.so"},
      {first + ":" + second, first + "/swrast_dri.so"},
      {":" + empty + "::" + second, second + "/swrast_dri.so"},
      {empty, ""},
      {(root / "missing").string(), ""},
  };
  for (const Case& c : cases) {
    ScopedEnv dirs("LIBGL_DRIVERS_PATH", c.list.c_str());
    EXPECT_EQ(engine::GlDriverPreload::SoftwareDriverPath(), c.expected) << "LIBGL_DRIVERS_PATH=" << c.list;
  }
  fs::remove_all(root);
}

// Where the driver is installed (and drawn in software), Start loads it and Wait returns once
// it is loaded, so the GL library's own load of the file finds it there.
TEST(GlDriverPreloadTest, StartLoadsTheDriverAndWaitReturnsOnceItIsLoaded) {
  const std::string path = engine::GlDriverPreload::SoftwareDriverPath();
  if (path.empty()) GTEST_SKIP() << "no software GL driver here (or a GPU's render node)";
  engine::GlDriverPreload::Start();
  engine::GlDriverPreload::Wait();
  void* loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << path << " is loaded after Wait";
  if (loaded) ::dlclose(loaded);
  engine::GlDriverPreload::Start();  // once per process: a second start does nothing
  engine::GlDriverPreload::Wait();
}

}  // namespace
