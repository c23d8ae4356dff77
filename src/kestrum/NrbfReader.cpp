/*
 * Decodes one NRBF message from a byte span into an object graph, in two phases. Parser::Run first
 * reads records front to back, keeping a Frame on its own stack for each class instance or object
 * array whose slots are still open; while a frame is open, the next bytes belong to its next slot.
 * Values that point at objects hold the ids from the message until Resolve, after the message-end
 * record, swaps them for graph indexes and fills in library names. Malformed input throws
 * ParseError, which ReadNrbf turns into false and a message.
 */
#include "kestrum/NrbfReader.h"

#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Kestrum {
namespace {

// Thrown by Fail and Resolve to leave the parser from wherever it stands, and caught in ReadNrbf,
// so it does not reach callers.
struct ParseError {
  std::string message;
};

// An object whose member values or elements are still to be read.
struct Frame {
  // An index rather than a pointer, since more objects are added to the graph while this frame is
  // open.
  NrbfIndex object;
  // The slot to fill next. The frame is popped by the ReadSlot call that finds it equal to count.
  std::size_t next;
  std::size_t count;
};

// What reading an object record produced: the object, its id and how many values follow.
struct Started {
  NrbfIndex index;
  std::int32_t id;
  // Zero when the record is already complete, as for strings, primitive arrays and empty objects;
  // Push then opens no frame.
  std::size_t slots;
};

// A library id named by a record, resolved to its name once the whole message is read.
struct PendingLibrary {
  std::int32_t libraryId;
  std::int32_t layout;  // the layout whose library (member < 0) or member type it names
  int member;
  NrbfIndex arrayObject;  // or the array whose element type it names
  // Kept for the error text, because recordStart_ has moved on by the time Resolve looks up the
  // id.
  std::size_t offset;
};

// The highest rank .NET allows for an array. It also bounds the loops that read lengths and lower
// bounds.
constexpr std::int32_t kMaxArrayRank = 32;

class Parser {
 public:
  Parser(std::span<const std::uint8_t> bytes, const NrbfReadOptions& options, NrbfMessage& out)
      : bytes_(bytes), options_(options), out_(out), graph_(out.graph), budget_(options.maxElements) {}

  // Each round handles one step of the innermost open object or one top-level record, so nesting
  // costs entries in stack_ and no call depth. A message-end record can end the loop only while no
  // frame is open; inside one, ReadSlot rejects it as a value.
  void Run() {
    ReadHeader();
    for (;;) {
      if (!stack_.empty()) {
        ReadSlot();
        continue;
      }
      if (ReadTopLevelRecord()) break;
    }
    Resolve();
    out_.size = pos_;
  }

 private:
  // ---- bytes ----
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  [[noreturn]] void Fail(std::string_view what) const {
    throw ParseError{std::string(what) + " (record at byte " + std::to_string(recordStart_) + ")"};
  }

  // Compares with what is left instead of adding n to pos_, since the sum could wrap for a huge n.
  void Need(std::size_t n) const {
    if (n > Remaining()) Fail("truncated record");
  }

  std::uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }

  // Reads n bytes, lowest first: 2C 01 00 00 gives 0x12C, or 300. Each byte is widened to 64 bits
  // before the shift so that the upper bytes of an 8-byte value are not lost.
  std::uint64_t Bits(int n) {
    Need(static_cast<std::size_t>(n));
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint64_t(bytes_[pos_ + static_cast<std::size_t>(i)]) << (8 * i);
    pos_ += static_cast<std::size_t>(n);
    return v;
  }

  std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bits(4))); }

  // A length-prefixed UTF-8 string: the byte count as a 7-bit varint of at most 5 bytes.
  std::string Text() {
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      const std::uint8_t b = U8();
      // Four bytes give 28 bits, so the fifth may add three more, for a maximum of 2^31-1. The
      // mask also covers the continuation bit, which ends the loop here at the latest. A two-byte
      // example: AC 02 is 44 + (2 << 7) = 300.
      if (i == 4 && (b & 0xF8) != 0) Fail("invalid string length");
      length |= std::uint32_t(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    Need(length);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
  }

  // Reserves room for `n` more values; fails before any allocation when the message
  // would exceed its budget.
  void Spend(std::size_t n) {
    // One budget covers the whole message and nothing is given back. A class record with 3 members
    // costs 6, 3 for the layout and 3 for the values, while a later ClassWithId record of that
    // class costs 3.
    if (n > budget_) Fail("more members or elements than allowed");
    budget_ -= n;
  }

  // ---- records ----
  void ReadHeader() {
    recordStart_ = 0;
    if (Remaining() == 0) Fail("empty input");
    if (U8() != std::uint8_t(NrbfRecord::SerializedStreamHeader)) Fail("no serialization header");
    // The root may be defined by any later record, so its id is kept until Resolve can look it up.
    rootId_ = I32();
    I32();  // header id: only used by remoting messages
    const std::int32_t major = I32();
    const std::int32_t minor = I32();
    if (major != 1 || minor != 0) Fail("unsupported format version");
  }

  // Returns true at the message-end record.
  bool ReadTopLevelRecord() {
    recordStart_ = pos_;
    if (Remaining() == 0) Fail("no message-end record");
    const auto r = static_cast<NrbfRecord>(U8());
    switch (r) {
      case NrbfRecord::MessageEnd:
        return true;
      case NrbfRecord::BinaryLibrary:
        ReadLibrary();
        return false;
      case NrbfRecord::MethodCall:
      case NrbfRecord::MethodReturn:
        Fail("remote call records are not supported");
      default:
        break;
    }
    // Nulls, references and typed primitives need a slot to go into, so between objects they are
    // errors.
    if (!IsObjectRecord(r)) Fail("unexpected record type " + std::to_string(int(r)));
    Push(ReadObjectRecord(r));
    return false;
  }

  static bool IsObjectRecord(NrbfRecord r) {
    switch (r) {
      case NrbfRecord::ClassWithId:
      case NrbfRecord::SystemClassWithMembers:
      case NrbfRecord::ClassWithMembers:
      case NrbfRecord::SystemClassWithMembersAndTypes:
      case NrbfRecord::ClassWithMembersAndTypes:
      case NrbfRecord::BinaryObjectString:
      case NrbfRecord::BinaryArray:
      case NrbfRecord::ArraySinglePrimitive:
      case NrbfRecord::ArraySingleObject:
      case NrbfRecord::ArraySingleString:
        return true;
      default:
        return false;
    }
  }

  void Push(const Started& s) {
    // The parent's frame stays below its child's even when the child is the last value, so a chain
    // linked through last members still counts toward maxDepth. With the default of 64, opening a
    // 65th frame fails.
    if (s.slots == 0) return;
    if (stack_.size() >= options_.maxDepth) Fail("records nested too deeply");
    stack_.push_back(Frame{s.index, 0, s.slots});
  }

  void ReadLibrary() {
    // Library ids live in a map of their own, apart from object ids, so a repeat fails only among
    // libraries.
    const std::int32_t id = I32();
    std::string name = Text();
    if (!libraries_.emplace(id, std::move(name)).second) Fail("library id " + std::to_string(id) + " defined twice");
  }

  // Reads the next member value or array element of the innermost open object.
  void ReadSlot() {
    Frame& top = stack_.back();
    if (top.next == top.count) {
      stack_.pop_back();
      return;
    }
    // Parent and slot are copied out because ReadObjectRecord below adds to graph_.objects, which
    // can move what o refers to. For the same reason o is not used after that call.
    const NrbfIndex parent = top.object;
    const std::size_t slot = top.next;
    const std::size_t left = top.count - top.next;
    const NrbfObject& o = graph_.objects[static_cast<std::size_t>(parent)];
    const bool inArray = o.kind == NrbfObject::Kind::ObjectArray;
    if (o.kind == NrbfObject::Kind::Class) {
      // The slot is in range because a layout gets one type per member name and NewClass sizes the
      // values by those names.
      const NrbfMemberType& t = graph_.layouts[static_cast<std::size_t>(o.layout)].memberTypes[slot];
      // Members of a primitive type are stored as bare bytes with no record type in front, so they
      // must be handled before the next byte is taken for one.
      if (t.binaryType == NrbfBinaryType::Primitive) {
        const NrbfValue v = ReadRawPrimitive(t.primitive);
        SetSlot(parent, slot, v);
        ++stack_.back().next;
        return;
      }
    }
    recordStart_ = pos_;
    auto r = static_cast<NrbfRecord>(U8());
    // Library records may stand in front of a value's record. They fill no slot, so reading goes
    // on until another kind appears.
    while (r == NrbfRecord::BinaryLibrary) {
      ReadLibrary();
      recordStart_ = pos_;
      r = static_cast<NrbfRecord>(U8());
    }
    switch (r) {
      case NrbfRecord::MemberReference:
        // The number stored here is still an object id, and it may belong to a record further on.
        SetSlot(parent, slot, NrbfValue::Object(I32()));
        ++stack_.back().next;
        return;
      case NrbfRecord::ObjectNull:
        // Nothing is stored: the slot keeps the default value it got from resize, so advancing is
        // enough.
        ++stack_.back().next;
        return;
      case NrbfRecord::ObjectNullMultiple256:
      case NrbfRecord::ObjectNullMultiple: {
        if (!inArray) Fail("run of nulls outside an array");
        const std::int64_t n = r == NrbfRecord::ObjectNullMultiple256 ? U8() : I32();
        // With 5 elements and slot 2 next, left is 3: a run of 3 ends the array and a run of 4
        // fails. Rejecting counts below 1 first also keeps a negative one from turning into a huge
        // unsigned number.
        if (n < 1 || static_cast<std::uint64_t>(n) > left) Fail("run of nulls longer than its array");
        stack_.back().next += static_cast<std::size_t>(n);
        return;
      }
      case NrbfRecord::MemberPrimitiveTyped: {
        const auto p = static_cast<NrbfPrimitive>(U8());
        SetSlot(parent, slot, ReadRawPrimitive(p));
        ++stack_.back().next;
        return;
      }
      default:
        break;
    }
    if (!IsObjectRecord(r)) Fail("unexpected record type " + std::to_string(int(r)) + " as a value");
    const Started s = ReadObjectRecord(r);
    SetSlot(parent, slot, NrbfValue::Object(s.id));
    // The parent must advance before Push, because afterwards back() may be the child's frame.
    ++stack_.back().next;
    Push(s);
  }

  void SetSlot(NrbfIndex object, std::size_t slot, const NrbfValue& v) {
    graph_.objects[static_cast<std::size_t>(object)].values[slot] = v;
  }

  // Reads a record up to its open slots. Strings and primitive arrays are finished on return,
  // while class instances and object arrays come back with a slot count for the caller to hand to
  // Push.
  Started ReadObjectRecord(NrbfRecord r) {
    switch (r) {
      case NrbfRecord::ClassWithId: {
        const std::int32_t id = I32();
        const std::int32_t metadataId = I32();
        // The metadata id may be that of any class instance read earlier, even one that was itself
        // a ClassWithId record, since NewClass registers both. A forward reference fails, as the
        // values cannot be read without the layout.
        const auto it = classLayouts_.find(metadataId);
        if (it == classLayouts_.end()) Fail("class record refers to undefined metadata id " + std::to_string(metadataId));
        return NewClass(id, it->second);
      }
      case NrbfRecord::SystemClassWithMembers:
      case NrbfRecord::ClassWithMembers:
      case NrbfRecord::SystemClassWithMembersAndTypes:
      case NrbfRecord::ClassWithMembersAndTypes:
        return ReadClassRecord(r);
      case NrbfRecord::BinaryObjectString: {
        const std::int32_t id = I32();
        NrbfObject o;
        o.kind = NrbfObject::Kind::String;
        o.text = Text();
        Spend(1);
        return Started{Define(id, std::move(o)), id, 0};
      }
      case NrbfRecord::BinaryArray:
        return ReadBinaryArray();
      case NrbfRecord::ArraySinglePrimitive: {
        const std::int32_t id = I32();
        const std::int32_t length = ReadLength();
        const auto p = static_cast<NrbfPrimitive>(U8());
        return ReadPrimitiveArray(id, NrbfArrayShape{{length}, {0}}, static_cast<std::size_t>(length), p);
      }
      case NrbfRecord::ArraySingleObject:
      case NrbfRecord::ArraySingleString: {
        const std::int32_t id = I32();
        const std::int32_t length = ReadLength();
        NrbfObject o;
        o.kind = NrbfObject::Kind::ObjectArray;
        o.elementType.binaryType =
            r == NrbfRecord::ArraySingleString ? NrbfBinaryType::String : NrbfBinaryType::Object;
        o.lengths = {length};
        o.lowerBounds = {0};
        return NewObjectArray(id, std::move(o), static_cast<std::size_t>(length));
      }
      default:
        Fail("unexpected record type " + std::to_string(int(r)));
    }
  }

  std::int32_t ReadLength() {
    const std::int32_t n = I32();
    if (n < 0) Fail("negative array length");
    return n;
  }

  // The calls follow the field order of the record: id, name, member names, types if it has them,
  // then the library id of a non-system class. The layout must be in the graph before NewClass
  // runs, which takes the member count from there.
  Started ReadClassRecord(NrbfRecord r) {
    const bool system =
        r == NrbfRecord::SystemClassWithMembers || r == NrbfRecord::SystemClassWithMembersAndTypes;
    const bool typed =
        r == NrbfRecord::SystemClassWithMembersAndTypes || r == NrbfRecord::ClassWithMembersAndTypes;
    NrbfClassLayout layout;
    layout.isSystem = system;
    const std::int32_t id = I32();
    layout.name = Text();
    const std::int32_t count = I32();
    if (count < 0) Fail("negative member count");
    // Every member name takes at least one byte, so a count beyond the input is a lie.
    if (static_cast<std::size_t>(count) > Remaining()) Fail("member count larger than the record");
    Spend(static_cast<std::size_t>(count));
    layout.memberNames.reserve(static_cast<std::size_t>(count));
    std::unordered_set<std::string> seen;
    for (std::int32_t i = 0; i < count; ++i) {
      layout.memberNames.push_back(Text());
      if (!seen.insert(layout.memberNames.back()).second)
        Fail("member " + layout.memberNames.back() + " recorded twice in " + layout.name);
    }
    std::vector<std::pair<int, std::int32_t>> memberLibraries;
    if (typed) {
      ReadMemberTypes(layout, memberLibraries);
    } else {
      TakeKnownTypes(layout);
    }
    std::int32_t libraryId = 0;
    if (!system) libraryId = I32();
    const auto layoutIndex = static_cast<std::int32_t>(graph_.layouts.size());
    graph_.layouts.push_back(std::move(layout));
    // A member of -1 stands for the layout's own library. Names wait for Resolve because the
    // library record may come after the class that uses it.
    if (!system) pendingLibraries_.push_back({libraryId, layoutIndex, -1, kNrbfNoObject, recordStart_});
    for (const auto& [member, lib] : memberLibraries)
      pendingLibraries_.push_back({lib, layoutIndex, member, kNrbfNoObject, recordStart_});
    return NewClass(id, layoutIndex);
  }

  void ReadMemberTypes(NrbfClassLayout& layout, std::vector<std::pair<int, std::int32_t>>& libraries) {
    const std::size_t count = layout.memberNames.size();
    // A type takes one byte, so this bounds the resize by the bytes left.
    Need(count);
    layout.memberTypes.resize(count);
    for (auto& t : layout.memberTypes) t.binaryType = ReadBinaryType();
    // All type bytes come first and the additional infos follow in member order, hence two passes.
    // For members a and b the bytes are type a, type b, info a, info b.
    for (std::size_t i = 0; i < count; ++i) {
      std::int32_t lib = 0;
      if (ReadAdditionalInfo(layout.memberTypes[i], lib)) libraries.emplace_back(static_cast<int>(i), lib);
    }
  }

  NrbfBinaryType ReadBinaryType() {
    const std::uint8_t b = U8();
    if (b > std::uint8_t(NrbfBinaryType::PrimitiveArray)) Fail("invalid member type " + std::to_string(b));
    return static_cast<NrbfBinaryType>(b);
  }

  // Reads what follows a binary type; returns true when it named a library (in `lib`).
  bool ReadAdditionalInfo(NrbfMemberType& t, std::int32_t& lib) {
    switch (t.binaryType) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray:
        t.primitive = static_cast<NrbfPrimitive>(U8());
        if (!NrbfIsValuePrimitive(t.primitive)) Fail("invalid primitive type " + std::to_string(int(t.primitive)));
        return false;
      case NrbfBinaryType::SystemClass:
        t.className = Text();
        return false;
      case NrbfBinaryType::Class:
        t.className = Text();
        lib = I32();
        return true;
      default:
        return false;
    }
  }

  void TakeKnownTypes(NrbfClassLayout& layout) {
    const NrbfClassLayout* known = nullptr;
    // When several known layouts share the name, the last one wins, as the loop does not stop at a
    // match.
    if (options_.knownLayouts)
      for (const auto& k : *options_.knownLayouts)
        if (k.name == layout.name) known = &k;
    if (!known) Fail("no member types known for class " + layout.name);
    for (const auto& name : layout.memberNames) {
      // Types are matched by name, so the known layout may have its members in another order or
      // have extra ones. The copied type keeps the library name it has there, since the record
      // gives none for its members.
      const int i = known->MemberIndex(name);
      if (i < 0) Fail("no member type known for " + layout.name + "." + name);
      layout.memberTypes.push_back(known->memberTypes[static_cast<std::size_t>(i)]);
    }
  }

  Started NewClass(std::int32_t id, std::int32_t layoutIndex) {
    NrbfObject o;
    o.kind = NrbfObject::Kind::Class;
    o.layout = layoutIndex;
    const std::size_t count = graph_.layouts[static_cast<std::size_t>(layoutIndex)].memberNames.size();
    Spend(count);
    o.values.resize(count);
    const NrbfIndex index = Define(id, std::move(o));
    // Define has already rejected a repeated id, so this adds a new entry and cannot silently keep
    // an old layout.
    classLayouts_.emplace(id, layoutIndex);
    return Started{index, id, count};
  }

  struct NrbfArrayShape {
    std::vector<std::int32_t> lengths;
    std::vector<std::int32_t> lowerBounds;
  };

  Started ReadBinaryArray() {
    const std::int32_t id = I32();
    const std::uint8_t kind = U8();
    if (kind > 5) Fail("invalid array kind " + std::to_string(kind));
    const bool withOffsets = kind >= 3;
    const std::int32_t rank = I32();
    if (rank < 1 || rank > kMaxArrayRank) Fail("invalid array rank");
    NrbfArrayShape shape;
    // Elements of all dimensions go into one flat list, so this is the product of the lengths.
    // Lengths 3 and 4 give 12; with the default limit of 2097152, 2048 by 2048 gives 4194304 and
    // fails. After a zero length it stays 0.
    std::size_t total = 1;
    for (std::int32_t i = 0; i < rank; ++i) {
      const std::int32_t n = ReadLength();
      shape.lengths.push_back(n);
      // Checked before multiplying further so that the product cannot overflow.
      total = n == 0 ? 0 : (total > options_.maxElements ? total : total * static_cast<std::size_t>(n));
      if (total > options_.maxElements) Fail("array larger than allowed");
    }
    // Kinds 0 to 2 have no lower bounds in the message, so zeros are filled in to keep one bound
    // per dimension.
    for (std::int32_t i = 0; i < rank; ++i) shape.lowerBounds.push_back(withOffsets ? I32() : 0);
    NrbfMemberType element;
    element.binaryType = ReadBinaryType();
    std::int32_t lib = 0;
    const bool namesLibrary = ReadAdditionalInfo(element, lib);
    if (element.binaryType == NrbfBinaryType::Primitive) return ReadPrimitiveArray(id, std::move(shape), total, element.primitive);
    NrbfObject o;
    o.kind = NrbfObject::Kind::ObjectArray;
    o.elementType = std::move(element);
    o.lengths = std::move(shape.lengths);
    o.lowerBounds = std::move(shape.lowerBounds);
    const Started s = NewObjectArray(id, std::move(o), total);
    // Comes after NewObjectArray because the entry needs the array's graph index.
    if (namesLibrary) pendingLibraries_.push_back({lib, -1, -1, s.index, recordStart_});
    return s;
  }

  Started NewObjectArray(std::int32_t id, NrbfObject o, std::size_t length) {
    // The budget is the bound here, not the bytes left, because a run of nulls can fill many slots
    // from a few bytes.
    Spend(length);
    o.values.resize(length);
    const NrbfIndex index = Define(id, std::move(o));
    return Started{index, id, length};
  }

  Started ReadPrimitiveArray(std::int32_t id, NrbfArrayShape shape, std::size_t length, NrbfPrimitive p) {
    if (!NrbfIsValuePrimitive(p)) Fail("invalid primitive type " + std::to_string(int(p)));
    const int size = NrbfPrimitiveSize(p);
    // Elements without a fixed size take at least one byte. The check below divides because a
    // product could overflow: with 10 bytes left and 4-byte elements, 10 / 4 allows 2, so a length
    // of 3 fails.
    const std::size_t minimum = size > 0 ? static_cast<std::size_t>(size) : 1;
    if (length > Remaining() / minimum) Fail("array longer than the record");
    // Elements kept as text cost a second unit each in ReadRawPrimitive.
    Spend(length);
    NrbfObject o;
    o.kind = NrbfObject::Kind::PrimitiveArray;
    o.elementType = NrbfMemberType::Primitive(p);
    o.lengths = std::move(shape.lengths);
    o.lowerBounds = std::move(shape.lowerBounds);
    o.values.reserve(length);
    for (std::size_t i = 0; i < length; ++i) o.values.push_back(ReadRawPrimitive(p));
    return Started{Define(id, std::move(o)), id, 0};
  }

  NrbfValue ReadRawPrimitive(NrbfPrimitive p) {
    const int size = NrbfPrimitiveSize(p);
    if (size > 0) {
      std::uint64_t bits = Bits(size);
      // Any nonzero byte means true and is stored as 1, so that equal values have equal bits.
      if (p == NrbfPrimitive::Boolean) bits = bits != 0 ? 1 : 0;
      return NrbfValue::Of(p, bits);
    }
    std::string text;
    if (p == NrbfPrimitive::Char) {
      Need(1);
      const std::uint8_t lead = bytes_[pos_];
      // The lead byte alone gives the length of the UTF-8 sequence: E2 shifted right by 4 is E, so
      // 3 bytes. A continuation byte such as 80 matches no case, gives 0 and fails.
      const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
      if (n == 0) Fail("invalid character");
      Need(n);
      text.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
      pos_ += n;
    } else if (p == NrbfPrimitive::Decimal) {
      text = Text();
    } else {
      Fail("invalid primitive type " + std::to_string(int(p)));
    }
    Spend(1);
    graph_.texts.push_back(std::move(text));
    NrbfValue v = NrbfValue::Of(p, 0);
    // For a text value, index points into graph_.texts and is no object id; Resolve changes values
    // of kind Object only.
    v.index = static_cast<std::int32_t>(graph_.texts.size() - 1);
    return v;
  }

  NrbfIndex Define(std::int32_t id, NrbfObject o) {
    // A repeated id is noticed after the object was added, which does not matter because the
    // failure drops the whole graph.
    const NrbfIndex index = graph_.AddObject(std::move(o));
    if (!ids_.emplace(id, index).second) Fail("object id " + std::to_string(id) + " defined twice");
    return index;
  }

  // ---- after the message end ----
  void Resolve() {
    // Waits for the message end because references may point forward. It must run once per
    // message: a second pass would take the new indexes for ids.
    for (auto& o : graph_.objects)
      for (auto& v : o.values) {
        if (v.kind != NrbfValue::Kind::Object) continue;
        const auto it = ids_.find(v.index);
        // Thrown without Fail, whose text would name the message-end record instead of the one
        // with the reference.
        if (it == ids_.end()) throw ParseError{"reference to undefined object id " + std::to_string(v.index)};
        v.index = it->second;
      }
    for (const auto& p : pendingLibraries_) {
      const auto it = libraries_.find(p.libraryId);
      if (it == libraries_.end())
        throw ParseError{"undefined library id " + std::to_string(p.libraryId) + " (record at byte " +
                         std::to_string(p.offset) + ")"};
      // The array case is tested first because its entries have a member of -1 as well.
      if (p.arrayObject != kNrbfNoObject) {
        graph_.objects[static_cast<std::size_t>(p.arrayObject)].elementType.library = it->second;
      } else if (p.member < 0) {
        graph_.layouts[static_cast<std::size_t>(p.layout)].library = it->second;
      } else {
        graph_.layouts[static_cast<std::size_t>(p.layout)].memberTypes[static_cast<std::size_t>(p.member)].library =
            it->second;
      }
    }
    const auto root = ids_.find(rootId_);
    if (root == ids_.end()) throw ParseError{"root object id " + std::to_string(rootId_) + " is not defined"};
    out_.root = root->second;
  }

  std::span<const std::uint8_t> bytes_;
  const NrbfReadOptions& options_;
  NrbfMessage& out_;
  NrbfGraph& graph_;
  std::size_t pos_ = 0;
  // Where the current record began, for Fail. Bare primitive members do not move it, so their
  // errors name the record started last.
  std::size_t recordStart_ = 0;
  std::size_t budget_;
  std::int32_t rootId_ = 0;
  // Open objects, outermost first; the last one receives the next value.
  std::vector<Frame> stack_;
  std::unordered_map<std::int32_t, NrbfIndex> ids_;
  std::unordered_map<std::int32_t, std::int32_t> classLayouts_;  // class object id -> its layout
  std::unordered_map<std::int32_t, std::string> libraries_;
  std::vector<PendingLibrary> pendingLibraries_;
};

}  // namespace

bool ReadNrbf(std::span<const std::uint8_t> bytes, NrbfMessage& out, std::string& error,
              const NrbfReadOptions& options) {
  out = NrbfMessage{};
  try {
    Parser(bytes, options, out).Run();
    return true;
  } catch (const ParseError& e) {
    error = e.message;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A failed parse can leave object ids where graph indexes belong, so the partial graph is thrown
  // away.
  out = NrbfMessage{};
  return false;
}

}  // namespace Kestrum
