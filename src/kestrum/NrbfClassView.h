#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrum/DateTime.h"
#include "kestrum/List.h"
#include "kestrum/NrbfGraph.h"

namespace Kestrum {

// Typed, checked access to the members of one class object of a read graph, read the way the
// runtime's own reader reads them: a member the file does not hold leaves the output as it
// was (the field's default), and an integer recorded in another integer type is taken when
// its value fits. Every getter returns false and leaves a one-line reason in the shared
// error string when the member is recorded with an unsuitable type or value. Members not
// asked for are ignored.
class NrbfClassView {
 public:
  // The class object at `index` when it is named `className`; otherwise nullopt and a reason.
  static std::optional<NrbfClassView> Open(const NrbfGraph& graph, NrbfIndex index, std::string_view className,
                                           std::string& error);

  const std::string& ClassName() const { return layout_->name; }
  const NrbfGraph& Graph() const { return *graph_; }
  std::string& Error() const { return *error_; }

  bool Int32(std::string_view member, std::int32_t& out) const;
  bool Boolean(std::string_view member, bool& out) const;
  bool DateTime(std::string_view member, Kestrum::DateTime& out) const;
  // A null array reads as nullopt.
  bool Int32Array(std::string_view member, std::optional<std::vector<std::int32_t>>& out) const;
  // A generic list of 32-bit integers, with its recorded capacity and change counter.
  // A null list reads as nullopt.
  bool Int32List(std::string_view member, std::optional<List<int>>& out) const;
  // A member of class `className`; a null reads as nullopt.
  bool Class(std::string_view member, std::string_view className, std::optional<NrbfClassView>& out) const;

 private:
  NrbfClassView(const NrbfGraph& graph, NrbfIndex index, std::string& error);

  // The member's value when it exists and is recorded with `binaryType` (and for
  // primitives, `primitive`); otherwise null, with `absent` true when the member is not in
  // the file and a reason when it is recorded otherwise.
  const NrbfValue* Member(std::string_view member, NrbfBinaryType binaryType, NrbfPrimitive primitive, bool& absent,
                          const NrbfMemberType** type = nullptr) const;
  const NrbfValue* ValueAt(int memberIndex) const;
  bool Fail(std::string_view member, const std::string& what) const;

  const NrbfGraph* graph_;
  NrbfIndex index_;
  const NrbfClassLayout* layout_;
  std::string* error_;
};

}  // namespace Kestrum
