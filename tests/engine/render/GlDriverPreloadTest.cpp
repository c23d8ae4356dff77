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

// An X11 window's context is made through EGL only when it is drawn in software and Mesa's
// EGL library is there: with no software driver, GLX as before.
TEST(GlDriverPreloadTest, EglIsPreferredOnX11OnlyForASoftwareDriverWithMesasEgl) {
  const fs::path root = fs::temp_directory_path() / ("ft-egl-pref-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "none");
  fs::create_directories(root / "soft");
  std::ofstream(root / "soft" / "swrast_dri.so") << "x";
  ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "1");
  {
    ScopedEnv dirs("LIBGL_DRIVERS_PATH", (root / "none").c_str());
    EXPECT_FALSE(engine::GlDriverPreload::PrefersEglOnX11()) << "no software driver: GLX";
  }
  {
    ScopedEnv dirs("LIBGL_DRIVERS_PATH", (root / "soft").c_str());
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::dlopen), &info), 0);
    const fs::path libc = fs::path(info.dli_fname).parent_path();  // the C library's folder
    const bool mesaEgl = fs::exists(libc / "libEGL.so.1") && fs::exists(libc / "libEGL_mesa.so.0");
    EXPECT_EQ(engine::GlDriverPreload::PrefersEglOnX11(), mesaEgl);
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
