#pragma once
#include <cstddef>
#include <string_view>

namespace engine {

// Memory the start-up needed and the run does not, given back once the first picture is up:
// - the heap's free pages (the level build, the shaders' compilation and the pictures
//   painted for the first frame leave free blocks behind, in every thread's arena);
// - the resident code pages of the GL driver's shader compiler (LLVM, tens of MiB touched
//   while the first frame's shaders were built). Only read-only pages that are still the
//   file's own are dropped: they stay in the page cache and come back on their next use,
//   when a new shader variant is compiled.
// Returns the resident bytes of compiler pages dropped (the log reports it).
size_t ReleaseStartupMemory();

// Drops the resident pages of the read-only mappings of files whose path holds `pathPart`,
// but never a mapping holding a page the process changed (such a page is its own copy and
// would read back as the file's bytes). Returns the resident bytes dropped.
size_t DropCleanFilePages(std::string_view pathPart);

}  // namespace engine
