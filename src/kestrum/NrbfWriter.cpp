/*
 * Encodes the part of an object graph reachable from a root as one NRBF message. Emitter numbers
 * an object when it is first referred to and queues it, and Run writes queued objects one after
 * another as top-level records until none are left. Strings are the exception: they are written in
 * place at their first use. Since an object is numbered and queued once, shared objects and cycles
 * become references and the work needs no recursion. Graphs that the supported records cannot hold
 * throw WriteError, which WriteNrbf reports.
 */
#include "kestrum/NrbfWriter.h"

#include <deque>
#include <map>

namespace Kestrum {
namespace {

struct WriteError {
  std::string message;
};

class Emitter {
 public:
  // Both id tables start filled with 0, which means no id yet, and keep their size, so references
  // into them stay valid while writing.
  Emitter(const NrbfGraph& graph, std::vector<std::uint8_t>& out)
      : graph_(graph), out_(out), ids_(graph.objects.size(), 0), layoutFirstId_(graph.layouts.size(), 0) {}

  void Run(NrbfIndex root) {
    if (!graph_.IsValid(root)) throw WriteError{"root index out of range"};
    U8(NrbfRecord::SerializedStreamHeader);
    // Written before any id is handed out. It holds because Assign(root) below is the first to
    // take from nextId_, which starts at 1.
    I32(1);   // root id
    I32(-1);  // header id
    I32(1);   // major version
    I32(0);   // minor version
    Assign(root);
    // WriteObject may add to the queue, so the loop ends once no written object has led to a new
    // one.
    while (!queue_.empty()) {
      const NrbfIndex next = queue_.front();
      queue_.pop_front();
      WriteObject(next);
    }
    U8(NrbfRecord::MessageEnd);
  }

 private:
  void U8(std::uint8_t b) { out_.push_back(b); }
  void U8(NrbfRecord r) { out_.push_back(static_cast<std::uint8_t>(r)); }
  void Bits(std::uint64_t v, int n) {
    // Lowest byte first, the order in which the reader's Bits puts them together: 300 in 4 bytes
    // is 2C 01 00 00.
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { Bits(static_cast<std::uint32_t>(v), 4); }
  void Text(const std::string& s) {
    // The limit is the 31 bits that five length bytes may hold for the reader.
    if (s.size() > 0x7FFFFFFF) throw WriteError{"string too long"};
    auto n = static_cast<std::uint32_t>(s.size());
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02. Testing at the end lets an empty string still write its one zero byte.
    do {
      std::uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      out_.push_back(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }

  // Call this only for an object whose id is still 0; a second call would change its id and write
  // it twice.
  std::int32_t Assign(NrbfIndex i) {
    ids_[static_cast<std::size_t>(i)] = nextId_++;
    queue_.push_back(i);
    return ids_[static_cast<std::size_t>(i)];
  }

  std::int32_t LibraryId(const std::string& name) {
    const auto it = libraries_.find(name);
    if (it != libraries_.end()) return it->second;
    // Libraries draw from the same counter as objects, so no number is used for both. The record
    // is written on the spot, so callers must be between records, not inside one.
    const std::int32_t id = nextId_++;
    libraries_.emplace(name, id);
    U8(NrbfRecord::BinaryLibrary);
    I32(id);
    Text(name);
    return id;
  }

  const NrbfObject& ObjectAt(NrbfIndex i) const {
    if (!graph_.IsValid(i)) throw WriteError{"reference to object index " + std::to_string(i) + " out of range"};
    return graph_.objects[static_cast<std::size_t>(i)];
  }

  void WriteObject(NrbfIndex i) {
    const NrbfObject& o = ObjectAt(i);
    switch (o.kind) {
      case NrbfObject::Kind::Class:
        WriteClass(i, o);
        return;
      case NrbfObject::Kind::PrimitiveArray:
        WritePrimitiveArray(i, o);
        return;
      case NrbfObject::Kind::ObjectArray:
        WriteObjectArray(i, o);
        return;
      // Reached only when the root itself is a string, as WriteValueRecord does not queue strings.
      case NrbfObject::Kind::String:
        U8(NrbfRecord::BinaryObjectString);
        I32(ids_[static_cast<std::size_t>(i)]);
        Text(o.text);
        return;
    }
  }

  void WriteClass(NrbfIndex i, const NrbfObject& o) {
    const NrbfClassLayout* l = graph_.LayoutOf(i);
    if (!l) throw WriteError{"class object without a layout"};
    // Checked before any byte of the record is written, and needed by the loop below, which
    // indexes names, types and values alike.
    if (o.values.size() != l->memberNames.size() || l->memberTypes.size() != l->memberNames.size())
      throw WriteError{"class " + l->name + ": member values do not match its layout"};
    const std::int32_t id = ids_[static_cast<std::size_t>(i)];
    std::int32_t& firstId = layoutFirstId_[static_cast<std::size_t>(o.layout)];
    // The first instance of a layout carries the full description and later ones point to it. If
    // two instances have ids 1 and 4, the second is written as ClassWithId 4, 1. Instances are
    // written one at a time, so the description comes first in the message.
    if (firstId != 0) {
      U8(NrbfRecord::ClassWithId);
      I32(id);
      I32(firstId);
    } else {
      firstId = id;
      WriteClassHeader(id, *l);
    }
    for (std::size_t m = 0; m < l->memberTypes.size(); ++m) {
      const NrbfMemberType& t = l->memberTypes[m];
      const NrbfValue& v = o.values[m];
      if (t.binaryType == NrbfBinaryType::Primitive) {
        // A primitive member is written without a type, so a value of another type would be read
        // wrongly and could shift the bytes after it.
        if (!v.Is(t.primitive))
          throw WriteError{l->name + "." + l->memberNames[m] + " holds no " + std::string(NrbfPrimitiveName(t.primitive))};
        WriteRaw(v);
      } else {
        WriteValueRecord(v);
      }
    }
  }

  void WriteClassHeader(std::int32_t id, const NrbfClassLayout& l) {
    // Every library the record names needs its id first.
    std::int32_t libraryId = 0;
    // LibraryId may write a record of its own, so it has to be called before the class record's
    // first byte.
    if (!l.isSystem) libraryId = LibraryId(l.library);
    std::vector<std::int32_t> memberLibraries(l.memberTypes.size(), 0);
    for (std::size_t m = 0; m < l.memberTypes.size(); ++m)
      if (l.memberTypes[m].binaryType == NrbfBinaryType::Class) memberLibraries[m] = LibraryId(l.memberTypes[m].library);

    U8(l.isSystem ? NrbfRecord::SystemClassWithMembersAndTypes : NrbfRecord::ClassWithMembersAndTypes);
    I32(id);
    Text(l.name);
    I32(static_cast<std::int32_t>(l.memberNames.size()));
    for (const auto& name : l.memberNames) Text(name);
    // Type bytes for all members first, then their additional infos, as ReadMemberTypes expects
    // them.
    for (const auto& t : l.memberTypes) U8(static_cast<std::uint8_t>(t.binaryType));
    for (std::size_t m = 0; m < l.memberTypes.size(); ++m) WriteAdditionalInfo(l.memberTypes[m], memberLibraries[m]);
    if (!l.isSystem) I32(libraryId);
  }

  // Must write the same fields per type as ReadAdditionalInfo reads. The library id is used for
  // the Class type only; for others the caller passes 0.
  void WriteAdditionalInfo(const NrbfMemberType& t, std::int32_t libraryId) {
    switch (t.binaryType) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray:
        if (!NrbfIsValuePrimitive(t.primitive)) throw WriteError{"member type with an invalid primitive"};
        U8(static_cast<std::uint8_t>(t.primitive));
        return;
      case NrbfBinaryType::SystemClass:
        Text(t.className);
        return;
      case NrbfBinaryType::Class:
        Text(t.className);
        I32(libraryId);
        return;
      default:
        return;
    }
  }

  void WriteValueRecord(const NrbfValue& v) {
    switch (v.kind) {
      case NrbfValue::Kind::Null:
        U8(NrbfRecord::ObjectNull);
        return;
      case NrbfValue::Kind::Primitive:
        U8(NrbfRecord::MemberPrimitiveTyped);
        U8(static_cast<std::uint8_t>(v.primitive));
        WriteRaw(v);
        return;
      case NrbfValue::Kind::Object:
        break;
    }
    const NrbfObject& target = ObjectAt(v.index);
    std::int32_t& id = ids_[static_cast<std::size_t>(v.index)];
    // A string used by two members is written in full the first time, say with id 3, and as a
    // reference to 3 the second time. Other objects are referenced before they are written, which
    // works because ids are resolved at the end of reading.
    if (id != 0) {
      U8(NrbfRecord::MemberReference);
      I32(id);
    } else if (target.kind == NrbfObject::Kind::String) {
      id = nextId_++;
      U8(NrbfRecord::BinaryObjectString);
      I32(id);
      Text(target.text);
    } else {
      U8(NrbfRecord::MemberReference);
      I32(Assign(v.index));
    }
  }

  void WriteRaw(const NrbfValue& v) {
    const int size = NrbfPrimitiveSize(v.primitive);
    if (size > 0) {
      Bits(v.bits, size);
      return;
    }
    if (v.index < 0 || static_cast<std::size_t>(v.index) >= graph_.texts.size()) throw WriteError{"text value out of range"};
    const std::string& text = graph_.texts[static_cast<std::size_t>(v.index)];
    if (v.primitive == NrbfPrimitive::Char) {
      // A character has no length in front, as the reader takes it from the lead byte. This relies
      // on the text being exactly one UTF-8 character.
      out_.insert(out_.end(), text.begin(), text.end());
    } else if (v.primitive == NrbfPrimitive::Decimal) {
      Text(text);
    } else {
      throw WriteError{"value of an invalid primitive type"};
    }
  }

  // The single-array records have room for one length and no lower bound. Matching that length to
  // the value count also keeps the count within 31 bits, which the cast in WriteNullRun depends
  // on.
  static bool IsSingleZeroBased(const NrbfObject& o) {
    return o.lengths.size() == 1 && (o.lowerBounds.empty() || o.lowerBounds[0] == 0) &&
           o.lengths[0] >= 0 && static_cast<std::size_t>(o.lengths[0]) == o.values.size();
  }

  void WritePrimitiveArray(NrbfIndex i, const NrbfObject& o) {
    const NrbfPrimitive p = o.elementType.primitive;
    if (!IsSingleZeroBased(o) || !NrbfIsValuePrimitive(p)) throw WriteError{"unsupported primitive array shape"};
    U8(NrbfRecord::ArraySinglePrimitive);
    I32(ids_[static_cast<std::size_t>(i)]);
    I32(o.lengths[0]);
    U8(static_cast<std::uint8_t>(p));
    for (const auto& v : o.values) {
      if (!v.Is(p)) throw WriteError{"primitive array element of another type"};
      WriteRaw(v);
    }
  }

  void WriteObjectArray(NrbfIndex i, const NrbfObject& o) {
    const NrbfBinaryType t = o.elementType.binaryType;
    if (!IsSingleZeroBased(o) || (t != NrbfBinaryType::Object && t != NrbfBinaryType::String))
      throw WriteError{"unsupported object array shape"};
    U8(t == NrbfBinaryType::String ? NrbfRecord::ArraySingleString : NrbfRecord::ArraySingleObject);
    I32(ids_[static_cast<std::size_t>(i)]);
    I32(o.lengths[0]);
    for (std::size_t e = 0; e < o.values.size();) {
      // Counts the nulls from e on, so that neighbours share one record: a, null, null, null, b
      // becomes a value, a run of 3 and a value. Class members get single nulls instead, because
      // runs are for arrays.
      std::size_t nulls = 0;
      while (e + nulls < o.values.size() && o.values[e + nulls].IsNull()) ++nulls;
      if (nulls == 0) {
        WriteValueRecord(o.values[e++]);
      } else {
        WriteNullRun(nulls);
        e += nulls;
      }
    }
  }

  // Picks the shortest form for n of at least 1: one byte for a single null, two for 2 to 255,
  // where the count fits a byte, and five from 256 on.
  void WriteNullRun(std::size_t n) {
    if (n == 1) {
      U8(NrbfRecord::ObjectNull);
    } else if (n < 256) {
      U8(NrbfRecord::ObjectNullMultiple256);
      U8(static_cast<std::uint8_t>(n));
    } else {
      U8(NrbfRecord::ObjectNullMultiple);
      I32(static_cast<std::int32_t>(n));
    }
  }

  const NrbfGraph& graph_;
  std::vector<std::uint8_t>& out_;
  std::vector<std::int32_t> ids_;            // per object; 0 until it has one
  std::vector<std::int32_t> layoutFirstId_;  // per layout: id of the object that carries its record
  // Library name to id, so that a library is written once per message.
  std::map<std::string, std::int32_t> libraries_;
  std::deque<NrbfIndex> queue_;
  // The next free id, shared by objects and libraries. It starts at 1 because 0 marks objects
  // without an id.
  std::int32_t nextId_ = 1;
};

}  // namespace

bool WriteNrbf(const NrbfGraph& graph, NrbfIndex root, std::vector<std::uint8_t>& out, std::string& error) {
  // Old content is dropped first. When writing fails, out holds the bytes written up to that
  // point, so use it only after a return of true.
  out.clear();
  try {
    Emitter(graph, out).Run(root);
    return true;
  } catch (const WriteError& e) {
    error = e.message;
  }
  return false;
}

}  // namespace Kestrum
