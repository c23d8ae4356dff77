#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kestrum/NrbfGraph.h"

namespace Kestrum {

struct NrbfReadOptions {
  // Member types for class records that carry none (the two "with members" record kinds
  // without types), looked up by class name. Without them such records are a failure.
  const std::vector<NrbfClassLayout>* knownLayouts = nullptr;
  // Records may hold further records inline as member values; deeper nesting is a failure.
  std::size_t maxDepth = 64;
  // Upper bound on class members, array elements and texts of the whole message, checked
  // before anything is allocated for them.
  std::size_t maxElements = std::size_t{1} << 21;
};

struct NrbfMessage {
  NrbfGraph graph;
  NrbfIndex root = kNrbfNoObject;
  // Bytes read: up to and including the message-end record.
  std::size_t size = 0;
};

// Reads one message from the start of `bytes` into `out`: any object ids, records in any
// order, references resolved by id. Reading stops at the message-end record; bytes after
// it are not looked at. Returns false with a one-line reason in `error` when the bytes are
// not a complete, well-formed message (then `out` is unspecified). Never throws; the work
// is iterative, so hostile input cannot exhaust the stack.
bool ReadNrbf(std::span<const std::uint8_t> bytes, NrbfMessage& out, std::string& error,
              const NrbfReadOptions& options = {});

}  // namespace Kestrum
