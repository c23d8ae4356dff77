#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrum/DateTime.h"
#include "kestrum/List.h"
#include "kestrum/NrbfGraph.h"

namespace Kestrum {

// Adds one class object to a graph, member by member in declaration order (the order of
// the file). Members that are objects (arrays, lists, other classes) are added to the
// graph at once; the writer decides their ids and order.
class NrbfClassBuilder {
 public:
  // An empty `library` makes it a class of the runtime's core library (a system class).
  NrbfClassBuilder(NrbfGraph& graph, std::string className, std::string library);

  NrbfClassBuilder& Int32(std::string member, std::int32_t value);
  NrbfClassBuilder& Boolean(std::string member, bool value);
  NrbfClassBuilder& DateTime(std::string member, Kestrum::DateTime value);
  // An array of 32-bit integers; nullopt records a null.
  NrbfClassBuilder& Int32Array(std::string member, const std::optional<std::vector<std::int32_t>>& value);
  // A generic list of 32-bit integers with its capacity and change counter.
  NrbfClassBuilder& Int32List(std::string member, const List<int>& value);
  // A member of class `className` in `library`; `object` is the member's object, or
  // kNrbfNoObject for a null.
  NrbfClassBuilder& Class(std::string member, std::string className, std::string library, NrbfIndex object);

  // Adds the object (sharing an equal layout already in the graph) and returns its index.
  NrbfIndex Build();

 private:
  NrbfClassBuilder& Add(std::string member, NrbfMemberType type, NrbfValue value);

  NrbfGraph& graph_;
  NrbfClassLayout layout_;
  std::vector<NrbfValue> values_;
};

// Adds an array of 32-bit integers to `graph`.
NrbfIndex NrbfAddInt32Array(NrbfGraph& graph, const std::vector<std::int32_t>& values);

}  // namespace Kestrum
