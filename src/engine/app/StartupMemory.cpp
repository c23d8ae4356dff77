#include "engine/app/StartupMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Mapping {
  uintptr_t start = 0, end = 0;
  bool readOnly = false;
  std::string path;
  size_t anonymousKb = 0;
  size_t residentKb = 0;
};

// The mappings of the process with what madvise needs to know: a page made private by a
// write (relocated data) must never be dropped, or it would read back as the file's bytes.
std::vector<Mapping> ReadMappings() {
  std::vector<Mapping> maps;
  std::ifstream in("/proc/self/smaps");
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long a = 0, b = 0;
    char perms[8] = {};
    // A mapping's first line starts with its address range (lower-case hex); the lines of
    // its figures start with a capitalised name ("Rss:", "Anonymous:").
    const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && !std::isupper(line[0]);
    if (header && std::sscanf(line.c_str(), "%llx-%llx %7s", &a, &b, perms) == 3) {
      Mapping m;
      m.start = a;
      m.end = b;
      m.readOnly = perms[1] != 'w';
      if (const size_t slash = line.find('/'); slash != std::string::npos) m.path = line.substr(slash);
      maps.push_back(m);
    } else if (!maps.empty() && line.rfind("Anonymous:", 0) == 0) {
      maps.back().anonymousKb = std::strtoull(line.c_str() + 10, nullptr, 10);
    } else if (!maps.empty() && line.rfind("Rss:", 0) == 0) {
      maps.back().residentKb = std::strtoull(line.c_str() + 4, nullptr, 10);
    }
  }
  return maps;
}

}  // namespace

size_t DropCleanFilePages(std::string_view pathPart) {
  size_t dropped = 0;
  for (const Mapping& m : ReadMappings()) {
    if (m.path.find(pathPart) == std::string::npos || !m.readOnly || m.anonymousKb != 0) continue;
    if (madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0) dropped += m.residentKb * 1024;
  }
  return dropped;
}

void GrowHeapsInLargeSteps() { mallopt(M_TOP_PAD, 32 << 20); }

size_t ReleaseStartupMemory() {
  malloc_trim(0);
  return DropCleanFilePages("/libLLVM");
}

}  // namespace engine
