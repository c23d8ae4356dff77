/*
 * Reads members of a recorded class object by name, checking the recorded type before the value is
 * used. Open checks the class name and makes the first view; the getters then find a member's
 * position in the layout and take the value at the same position in the object. Nested lists and
 * classes are read through further views that share the graph and the error string, so a failure
 * at any depth ends up in the same place.
 */
#include "kestrum/NrbfClassView.h"

#include <cstdint>

namespace Kestrum {

// Does not check that the index is a class object; callers do that first. The graph and the error
// string must outlive the view, and layout_ points into the graph's layouts vector, so adding a
// layout while a view is in use can invalidate it.
NrbfClassView::NrbfClassView(const NrbfGraph& graph, NrbfIndex index, std::string& error)
    : graph_(&graph), index_(index), layout_(graph.LayoutOf(index)), error_(&error) {}

std::optional<NrbfClassView> NrbfClassView::Open(const NrbfGraph& graph, NrbfIndex index,
                                                 std::string_view className, std::string& error) {
  const NrbfClassLayout* layout = graph.LayoutOf(index);
  // LayoutOf gives null both for an index out of range and for an object that is no class, so this
  // one test covers both.
  if (!layout) {
    error = "expected a " + std::string(className) + " object, found no class object";
    return std::nullopt;
  }
  if (layout->name != className) {
    error = "expected a " + std::string(className) + " object, found " + layout->name;
    return std::nullopt;
  }
  return NrbfClassView(graph, index, error);
}

// Returns false so that a getter can report and leave in one statement. The new reason replaces
// any earlier one.
bool NrbfClassView::Fail(std::string_view member, const std::string& what) const {
  *error_ = layout_->name + "." + std::string(member) + " " + what;
  return false;
}

const NrbfValue* NrbfClassView::Member(std::string_view member, NrbfBinaryType binaryType, NrbfPrimitive primitive,
                                       bool& absent, const NrbfMemberType** type) const {
  const int i = layout_->MemberIndex(member);
  absent = i < 0;
  if (absent) return nullptr;
  const NrbfMemberType& t = layout_->memberTypes[static_cast<std::size_t>(i)];
  // The primitive field carries meaning for these two kinds only, so it is not compared for the
  // others.
  const bool primitiveMatters = binaryType == NrbfBinaryType::Primitive || binaryType == NrbfBinaryType::PrimitiveArray;
  if (t.binaryType != binaryType || (primitiveMatters && t.primitive != primitive)) {
    Fail(member, "is recorded as " + t.Describe());
    return nullptr;
  }
  if (type) *type = &t;
  return ValueAt(i);
}

// Does no bounds check: i must come from MemberIndex, and the object must hold one value for each
// member of its layout.
const NrbfValue* NrbfClassView::ValueAt(int i) const {
  return &graph_->objects[static_cast<std::size_t>(index_)].values[static_cast<std::size_t>(i)];
}

namespace {

// The value of an integer primitive of any width, sign-extended where the type is signed;
// nullopt for a type that is no integer.
std::optional<std::int64_t> WideInteger(NrbfPrimitive p, std::uint64_t bits, bool& tooBig) {
  // Can become true for UInt64 only, which lets the caller tell a value too large for the signed
  // result from a type that is no integer.
  tooBig = false;
  switch (p) {
    case NrbfPrimitive::Byte:
    case NrbfPrimitive::UInt16:
    case NrbfPrimitive::UInt32:
      return static_cast<std::int64_t>(bits);
    case NrbfPrimitive::SByte:
      // The stored bits are zero-extended, so they are cut to the recorded width before widening
      // to bring the sign back: an SByte of -1 is held as 0xFF, becomes -1 as int8 and stays -1 as
      // int64. The cases below do the same for their widths.
      return static_cast<std::int8_t>(static_cast<std::uint8_t>(bits));
    case NrbfPrimitive::Int16:
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    case NrbfPrimitive::Int32:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    case NrbfPrimitive::Int64:
      return static_cast<std::int64_t>(bits);
    case NrbfPrimitive::UInt64:
      tooBig = bits > static_cast<std::uint64_t>(INT64_MAX);
      return tooBig ? std::nullopt : std::optional<std::int64_t>(static_cast<std::int64_t>(bits));
    default:
      return std::nullopt;
  }
}

}  // namespace

bool NrbfClassView::Int32(std::string_view member, std::int32_t& out) const {
  // The runtime's reader converts a recorded integer of another width to the field's type
  // when the value fits, and refuses it otherwise; so do we.
  const int i = layout_->MemberIndex(member);
  if (i < 0) return true;  // not in the file: the field keeps its default
  const NrbfMemberType& t = layout_->memberTypes[static_cast<std::size_t>(i)];
  bool tooBig = false;
  const std::optional<std::int64_t> value =
      t.binaryType == NrbfBinaryType::Primitive ? WideInteger(t.primitive, ValueAt(i)->bits, tooBig) : std::nullopt;
  if (!value) return tooBig ? Fail(member, "holds a value beyond Int32") : Fail(member, "is recorded as " + t.Describe());
  // An Int64 holding 5 passes, while a UInt32 holding 3000000000 is refused instead of wrapping to
  // a negative number.
  if (*value < INT32_MIN || *value > INT32_MAX) return Fail(member, "holds " + std::to_string(*value) + ", beyond Int32");
  out = static_cast<std::int32_t>(*value);
  return true;
}

bool NrbfClassView::Boolean(std::string_view member, bool& out) const {
  bool absent = false;
  const NrbfValue* v = Member(member, NrbfBinaryType::Primitive, NrbfPrimitive::Boolean, absent);
  // A null with absent set is a success that leaves out untouched; a null without it means that
  // Member has already stored the reason.
  if (!v) return absent;
  out = v->bits != 0;
  return true;
}

bool NrbfClassView::DateTime(std::string_view member, Kestrum::DateTime& out) const {
  bool absent = false;
  const NrbfValue* v = Member(member, NrbfBinaryType::Primitive, NrbfPrimitive::DateTime, absent);
  if (!v) return absent;
  out = Kestrum::DateTime{v->bits};
  return true;
}

bool NrbfClassView::Int32Array(std::string_view member, std::optional<std::vector<std::int32_t>>& out) const {
  bool absent = false;
  const NrbfValue* v = Member(member, NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Int32, absent);
  if (!v) return absent;
  // From here on the old content is gone: a null member or a failure below leaves nullopt, whereas
  // a missing or wrongly typed member has left out as it was.
  out.reset();
  if (v->IsNull()) return true;
  if (v->kind != NrbfValue::Kind::Object) return Fail(member, "holds no array");
  const NrbfObject& a = graph_->objects[static_cast<std::size_t>(v->index)];
  const bool singleZeroBased = a.lengths.size() == 1 && (a.lowerBounds.empty() || a.lowerBounds[0] == 0);
  // Member checked only the type declared for the member. The object it refers to carries its own
  // kind, element type and shape, so these are checked separately.
  if (a.kind != NrbfObject::Kind::PrimitiveArray || a.elementType.primitive != NrbfPrimitive::Int32 || !singleZeroBased)
    return Fail(member, "refers to no one-dimensional Int32 array");
  std::vector<std::int32_t> values;
  values.reserve(a.values.size());
  for (const NrbfValue& e : a.values) values.push_back(e.AsInt32());
  out = std::move(values);
  return true;
}

bool NrbfClassView::Int32List(std::string_view member, std::optional<List<int>>& out) const {
  const int i = layout_->MemberIndex(member);
  if (i < 0) return true;  // not in the file: the field keeps its default
  const NrbfMemberType& t = layout_->memberTypes[static_cast<std::size_t>(i)];
  // Either way of recording the class will do, since only the class name is compared and the
  // library is ignored.
  const bool classType = t.binaryType == NrbfBinaryType::SystemClass || t.binaryType == NrbfBinaryType::Class;
  if (!classType || !NrbfIsInt32ListClass(t.className)) return Fail(member, "is recorded as " + t.Describe());
  const NrbfValue& v = graph_->objects[static_cast<std::size_t>(index_)].values[static_cast<std::size_t>(i)];
  out.reset();
  if (v.IsNull()) return true;
  if (v.kind != NrbfValue::Kind::Object) return Fail(member, "holds no list");
  const NrbfClassLayout* listLayout = graph_->LayoutOf(v.index);
  if (!listLayout || !NrbfIsInt32ListClass(listLayout->name)) return Fail(member, "refers to no list of Int32");

  // The unchecked constructor is enough here because listLayout was just found to be non-null.
  // Failures inside this view name the list class and its field, not the outer member.
  const NrbfClassView list(*graph_, v.index, *error_);
  std::optional<std::vector<std::int32_t>> items;
  std::int32_t size = 0;
  std::int32_t version = 0;
  if (!list.Int32Array("_items", items) || !list.Int32("_size", size) || !list.Int32("_version", version)) return false;
  const std::size_t capacity = items ? items->size() : 0;
  // Keeps the condition that FromRecord demands of its caller: a count of 5 over 4 items is
  // refused, and so is a count above 0 when _items is null or missing.
  if (size < 0 || static_cast<std::size_t>(size) > capacity) return Fail(member, "has a count outside its array");
  out = List<int>::FromRecord(items ? std::move(*items) : std::vector<std::int32_t>{}, size, version);
  return true;
}

bool NrbfClassView::Class(std::string_view member, std::string_view className,
                          std::optional<NrbfClassView>& out) const {
  const int i = layout_->MemberIndex(member);
  if (i < 0) {  // not in the file: like a null member
    // Clears out, unlike the other getters, so a view left from an earlier call cannot pass for
    // this member.
    out.reset();
    return true;
  }
  const NrbfMemberType& t = layout_->memberTypes[static_cast<std::size_t>(i)];
  const bool classType = t.binaryType == NrbfBinaryType::SystemClass || t.binaryType == NrbfBinaryType::Class;
  if (!classType || t.className != className) return Fail(member, "is recorded as " + t.Describe());
  const NrbfValue& v = graph_->objects[static_cast<std::size_t>(index_)].values[static_cast<std::size_t>(i)];
  out.reset();
  if (v.IsNull()) return true;
  if (v.kind != NrbfValue::Kind::Object) return Fail(member, "holds no object");
  const NrbfClassLayout* target = graph_->LayoutOf(v.index);
  // The declared class matched above, but the object itself may be of another class, so its own
  // layout name must match too.
  if (!target || target->name != className)
    return Fail(member, "refers to " + (target ? "a " + target->name : std::string("no class object")));
  out = NrbfClassView(*graph_, v.index, *error_);
  return true;
}

}  // namespace Kestrum
