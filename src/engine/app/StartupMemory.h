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

// Makes the heaps grow in large steps from now on (32 MiB of top pad). Without it a thread's
// heap grows by what each allocation needs, one mprotect call apiece, each a TLB shootdown
// across the CPUs the process runs on: the window's thread made over 2000 of them while it
// loaded the GL driver, made the context and linked the shaders. The pad costs no memory
// until it is used (untouched pages are not resident). Call it before the threads start.
void GrowHeapsInLargeSteps();

// Drops the resident pages of the read-only mappings of files whose path holds `pathPart`,
// but never a mapping holding a page the process changed (such a page is its own copy and
// would read back as the file's bytes). Returns the resident bytes dropped.
size_t DropCleanFilePages(std::string_view pathPart);

}  // namespace engine
