#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The object graph of one MS-NRBF message (the .NET binary serialisation format), as our
// reader produces it and our writer consumes it. Objects refer to each other by their
// index in NrbfGraph::objects; object ids exist only in the byte stream.
namespace Kestrum {

// The first byte of every record.
enum class NrbfRecord : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

// How a member's type is recorded.
enum class NrbfBinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class NrbfPrimitive : std::uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

// Byte count of a fixed-size primitive; 0 for the variable-size ones (Char, Decimal) and
// for values that are not a storable primitive.
int NrbfPrimitiveSize(NrbfPrimitive p);
// True for the primitive types a value or an array element may have.
bool NrbfIsValuePrimitive(NrbfPrimitive p);
std::string_view NrbfPrimitiveName(NrbfPrimitive p);
std::string_view NrbfBinaryTypeName(NrbfBinaryType t);

// The recorded type of a member (or of an array's elements).
struct NrbfMemberType {
  NrbfBinaryType binaryType = NrbfBinaryType::Object;
  NrbfPrimitive primitive = NrbfPrimitive::None;  // Primitive and PrimitiveArray
  std::string className;                          // SystemClass and Class
  std::string library;                            // Class: the library's name

  static NrbfMemberType Primitive(NrbfPrimitive p) { return {NrbfBinaryType::Primitive, p, {}, {}}; }
  static NrbfMemberType PrimitiveArray(NrbfPrimitive p) { return {NrbfBinaryType::PrimitiveArray, p, {}, {}}; }
  static NrbfMemberType SystemClass(std::string name) { return {NrbfBinaryType::SystemClass, NrbfPrimitive::None, std::move(name), {}}; }
  static NrbfMemberType Class(std::string name, std::string library) {
    return {NrbfBinaryType::Class, NrbfPrimitive::None, std::move(name), std::move(library)};
  }
  bool operator==(const NrbfMemberType&) const = default;
  std::string Describe() const;
};

// The runtime's own name of its generic list of 32-bit integers (a class of its core
// library, so recorded as a system class). Lists are recorded with their backing array
// "_items", their count "_size" and their change counter "_version".
inline constexpr std::string_view kNrbfInt32ListClass =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
// True for any runtime version's name of that list (the core library's name and version
// differ between runtimes).
bool NrbfIsInt32ListClass(std::string_view className);

using NrbfIndex = std::int32_t;
inline constexpr NrbfIndex kNrbfNoObject = -1;

// A member value or an array element: null, a primitive, or another object of the graph.
struct NrbfValue {
  enum class Kind : std::uint8_t { Null, Primitive, Object };

  Kind kind = Kind::Null;
  NrbfPrimitive primitive = NrbfPrimitive::None;
  // Object: the object's index. Char and Decimal primitives: their text in NrbfGraph::texts.
  std::int32_t index = -1;
  // Fixed-size primitives: the value's little-endian bytes, zero-extended.
  std::uint64_t bits = 0;

  static NrbfValue Null() { return {}; }
  static NrbfValue Object(NrbfIndex i) { return {Kind::Object, NrbfPrimitive::None, i, 0}; }
  static NrbfValue Of(NrbfPrimitive p, std::uint64_t bits) { return {Kind::Primitive, p, -1, bits}; }
  static NrbfValue Int32(std::int32_t v) { return Of(NrbfPrimitive::Int32, static_cast<std::uint32_t>(v)); }
  static NrbfValue Boolean(bool v) { return Of(NrbfPrimitive::Boolean, v ? 1 : 0); }
  static NrbfValue DateTime(std::uint64_t raw) { return Of(NrbfPrimitive::DateTime, raw); }

  bool IsNull() const { return kind == Kind::Null; }
  bool Is(NrbfPrimitive p) const { return kind == Kind::Primitive && primitive == p; }
  std::int32_t AsInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }
};

// Name, library and members of a class as recorded once and shared by its instances.
struct NrbfClassLayout {
  std::string name;
  std::string library;  // empty for a system class
  bool isSystem = false;
  std::vector<std::string> memberNames;
  std::vector<NrbfMemberType> memberTypes;

  // The member's position, or -1.
  int MemberIndex(std::string_view member) const;
  bool operator==(const NrbfClassLayout&) const = default;
};

struct NrbfObject {
  enum class Kind : std::uint8_t { Class, PrimitiveArray, ObjectArray, String };

  Kind kind = Kind::Class;
  std::int32_t layout = -1;         // Class: index into NrbfGraph::layouts
  NrbfMemberType elementType;       // arrays
  std::vector<std::int32_t> lengths;      // arrays: one length per dimension
  std::vector<std::int32_t> lowerBounds;  // arrays: one per dimension (0 unless recorded)
  // Class: the member values in layout order. Arrays: the elements, last index fastest.
  std::vector<NrbfValue> values;
  std::string text;                 // String
};

struct NrbfGraph {
  std::vector<NrbfClassLayout> layouts;
  std::vector<NrbfObject> objects;
  std::vector<std::string> texts;

  bool IsValid(NrbfIndex i) const { return i >= 0 && static_cast<std::size_t>(i) < objects.size(); }
  // The layout of a class object; null for an invalid index or an object that is no class.
  const NrbfClassLayout* LayoutOf(NrbfIndex i) const;
  // Adds the layout unless an equal one exists; returns its index.
  std::int32_t AddLayout(NrbfClassLayout layout);
  NrbfIndex AddObject(NrbfObject object);
};

}  // namespace Kestrum
