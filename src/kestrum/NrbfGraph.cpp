/*
 * Names and sizes the recorded types, and stores and looks up the graph's layouts and objects. The
 * naming functions feed Describe, whose text goes into the error messages of NrbfClassView.
 * Layouts and objects are only appended here, so an index handed out earlier stays valid, while a
 * pointer to an element may not survive the next addition.
 */
#include "kestrum/NrbfGraph.h"

namespace Kestrum {

int NrbfPrimitiveSize(NrbfPrimitive p) {
  switch (p) {
    case NrbfPrimitive::Boolean:
    case NrbfPrimitive::Byte:
    case NrbfPrimitive::SByte:
      return 1;
    case NrbfPrimitive::Int16:
    case NrbfPrimitive::UInt16:
      return 2;
    case NrbfPrimitive::Int32:
    case NrbfPrimitive::UInt32:
    case NrbfPrimitive::Single:
      return 4;
    case NrbfPrimitive::Int64:
    case NrbfPrimitive::UInt64:
    case NrbfPrimitive::Double:
    case NrbfPrimitive::TimeSpan:
    case NrbfPrimitive::DateTime:
      return 8;
    default:
      return 0;
  }
}

bool NrbfIsValuePrimitive(NrbfPrimitive p) {
  // Char and Decimal are named one by one because their size is reported as 0 although they can be
  // stored; None, Null and String also have size 0 and give false.
  return NrbfPrimitiveSize(p) > 0 || p == NrbfPrimitive::Char || p == NrbfPrimitive::Decimal;
}

std::string_view NrbfPrimitiveName(NrbfPrimitive p) {
  switch (p) {
    case NrbfPrimitive::Boolean: return "Boolean";
    case NrbfPrimitive::Byte: return "Byte";
    case NrbfPrimitive::Char: return "Char";
    case NrbfPrimitive::Decimal: return "Decimal";
    case NrbfPrimitive::Double: return "Double";
    case NrbfPrimitive::Int16: return "Int16";
    case NrbfPrimitive::Int32: return "Int32";
    case NrbfPrimitive::Int64: return "Int64";
    case NrbfPrimitive::SByte: return "SByte";
    case NrbfPrimitive::Single: return "Single";
    case NrbfPrimitive::TimeSpan: return "TimeSpan";
    case NrbfPrimitive::DateTime: return "DateTime";
    case NrbfPrimitive::UInt16: return "UInt16";
    case NrbfPrimitive::UInt32: return "UInt32";
    case NrbfPrimitive::UInt64: return "UInt64";
    case NrbfPrimitive::Null: return "Null";
    case NrbfPrimitive::String: return "String";
    // None ends here, as does a number without an enumerator, such as 4.
    default: return "invalid primitive";
  }
}

std::string_view NrbfBinaryTypeName(NrbfBinaryType t) {
  switch (t) {
    case NrbfBinaryType::Primitive: return "primitive";
    case NrbfBinaryType::String: return "string";
    case NrbfBinaryType::Object: return "object";
    case NrbfBinaryType::SystemClass: return "system class";
    case NrbfBinaryType::Class: return "class";
    case NrbfBinaryType::ObjectArray: return "object array";
    case NrbfBinaryType::StringArray: return "string array";
    case NrbfBinaryType::PrimitiveArray: return "primitive array";
  }
  // Reached by values outside the enum. As the switch has no default, a compiler can warn when a
  // new enumerator is left unnamed.
  return "invalid type";
}

std::string NrbfMemberType::Describe() const {
  switch (binaryType) {
    case NrbfBinaryType::Primitive:
      return std::string(NrbfPrimitiveName(primitive));
    case NrbfBinaryType::PrimitiveArray:
      // An Int32 array reads as "Int32[]", while a single Int32 reads as "Int32".
      return std::string(NrbfPrimitiveName(primitive)) + "[]";
    case NrbfBinaryType::SystemClass:
    case NrbfBinaryType::Class:
      return className;
    default:
      return std::string(NrbfBinaryTypeName(binaryType));
  }
}

bool NrbfIsInt32ListClass(std::string_view className) {
  // Ends with the comma after the element type, so whatever library name and version follow are
  // accepted, but a list of another element type is not.
  constexpr std::string_view prefix = "System.Collections.Generic.List`1[[System.Int32,";
  return className.substr(0, prefix.size()) == prefix;
}

int NrbfClassLayout::MemberIndex(std::string_view member) const {
  // Names are compared exactly, including case, and the first match wins if a name occurs twice.
  for (std::size_t i = 0; i < memberNames.size(); ++i)
    if (memberNames[i] == member) return static_cast<int>(i);
  return -1;
}

const NrbfClassLayout* NrbfGraph::LayoutOf(NrbfIndex i) const {
  if (!IsValid(i)) return nullptr;
  const NrbfObject& o = objects[static_cast<std::size_t>(i)];
  // A class object can still carry the default layout of -1, so the layout index is checked as
  // well as the object index.
  if (o.kind != NrbfObject::Kind::Class || o.layout < 0 || static_cast<std::size_t>(o.layout) >= layouts.size())
    return nullptr;
  return &layouts[static_cast<std::size_t>(o.layout)];
}

std::int32_t NrbfGraph::AddLayout(NrbfClassLayout layout) {
  // Equality covers the name, the library and each member's name and type, so two shapes of one
  // class keep separate layouts.
  for (std::size_t i = 0; i < layouts.size(); ++i)
    if (layouts[i] == layout) return static_cast<std::int32_t>(i);
  layouts.push_back(std::move(layout));
  return static_cast<std::int32_t>(layouts.size() - 1);
}

NrbfIndex NrbfGraph::AddObject(NrbfObject object) {
  objects.push_back(std::move(object));
  // Computed after the push, so the first object gets index 0.
  return static_cast<NrbfIndex>(objects.size() - 1);
}

}  // namespace Kestrum
