#include "engine/render/GlDriverPreload.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

namespace engine::GlDriverPreload {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDriverFile = "swrast_dri.so";

bool SoftwareForced() {
  const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

bool HasRenderNode() {
  std::error_code ec;
  for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// The folder the C library was loaded from: Mesa's drivers lie in its "dri" folder on the
// usual layouts (/usr/lib/x86_64-linux-gnu/dri, /usr/lib64/dri, /usr/lib/dri).
std::string LibcFolder() {
  void* libc = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!libc) return {};
  char origin[PATH_MAX] = {};
  const bool ok = ::dlinfo(libc, RTLD_DI_ORIGIN, origin) == 0;
  ::dlclose(libc);
  return ok ? origin : std::string();
}

// The thread, once started; joined by Wait or when the process ends.
struct Loader {
  std::mutex mutex;
  std::thread thread;
  bool started = false;
  ~Loader() {
    if (thread.joinable()) thread.join();
  }
};

Loader& TheLoader() {
  static Loader loader;
  return loader;
}

}  // namespace

std::string SoftwareDriverPath() {
  if (HasRenderNode() && !SoftwareForced()) return {};
  std::error_code ec;
  if (const char* dirs = std::getenv("LIBGL_DRIVERS_PATH"); dirs && *dirs) {
    // Mesa looks only there then.
    std::istringstream list(dirs);
    for (std::string dir; std::getline(list, dir, ':');)
      if (!dir.empty() && fs::is_regular_file(fs::path(dir) / kDriverFile, ec)) return (fs::path(dir) / kDriverFile).string();
    return {};
  }
  const std::string libc = LibcFolder();
  if (libc.empty()) return {};
  const fs::path path = fs::path(libc) / "dri" / kDriverFile;
  return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

void Start() {
  Loader& l = TheLoader();
  const std::lock_guard<std::mutex> lock(l.mutex);
  if (l.started) return;
  l.started = true;
  std::string path = SoftwareDriverPath();
  if (path.empty()) return;
  // Kept loaded: the GL library loads the same file (a failure is left for it to report).
  l.thread = std::thread([path = std::move(path)] { ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); });
}

void Wait() {
  Loader& l = TheLoader();
  const std::lock_guard<std::mutex> lock(l.mutex);
  if (l.thread.joinable()) l.thread.join();
}

}  // namespace engine::GlDriverPreload
