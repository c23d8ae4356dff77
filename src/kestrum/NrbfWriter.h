#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kestrum/NrbfGraph.h"

namespace Kestrum {

// Writes `root` and every object reachable from it as one message, laid out the way the
// runtime's own binary serializer lays it out, so that the same values give the same bytes:
// - the header names object 1 as the root;
// - object and library ids come from one counter; a library gets its id and its record
//   right before the first class record that needs it;
// - a class, array or list member is a reference; the referenced object gets the next id
//   when the reference is written, and objects are written in that order (breadth first);
// - the first object of a class carries the full class record with member types, further
//   objects of the same layout a short record pointing at the first one's id;
// - strings are written inline where first referenced;
// - a null member is a null record; null runs in object arrays are compressed.
// Returns false with a reason in `error` for a graph that is not consistent (a value that
// does not match its member's type, an index out of range, an array shape this writer does
// not produce); `out` is then unspecified.
bool WriteNrbf(const NrbfGraph& graph, NrbfIndex root, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace Kestrum
