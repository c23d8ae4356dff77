/*
 * Checks the NRBF writer against messages spelled out byte by byte, and against the reader for
 * shapes too long to spell out. The Append helpers build the expected bytes, Header and PairHead
 * give the shared beginning, and the graph helpers Other and Pair build the matching input that
 * Write turns into bytes. The layout tests rest on ids being given out in a fixed order: root 1,
 * library 2, then objects from 3 as members refer to them. The error test feeds in graphs that
 * contradict themselves and expects a refusal with a readable reason.
 */
#include "kestrum/NrbfWriter.h"

#include <gtest/gtest.h>

#include "kestrum/NrbfClassBuilder.h"
#include "kestrum/NrbfReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kestrum::NrbfClassBuilder;
using Kestrum::NrbfGraph;
using Kestrum::NrbfIndex;

void Append(Bytes& b, std::initializer_list<int> values) {
  for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
}
void AppendI32(Bytes& b, std::int32_t v) {
  // Little-endian, low byte first. The cast to unsigned makes the shift well defined for negative
  // values, so -1 in the header becomes FF FF FF FF.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
// Writes the length as a single byte, which matches the format's variable-length prefix only below
// 128 characters. Longer names here would need the two-byte form.
void AppendText(Bytes& b, const std::string& s) {
  b.push_back(static_cast<std::uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// Record type 0, then root id 1, header id -1 and version 1.0: 17 bytes in all. The root id is
// fixed at 1, so an expected message has to give its root object that id.
Bytes Header() {
  Bytes b{0};
  AppendI32(b, 1);
  AppendI32(b, -1);
  AppendI32(b, 1);
  AppendI32(b, 0);
  return b;
}

Bytes Write(const NrbfGraph& g, NrbfIndex root) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(Kestrum::WriteNrbf(g, root, out, error)) << "the graph should be writable: " << error;
  return out;
}

// Each call adds a separate object, even for equal values of x. Sharing comes from passing one
// returned index twice.
NrbfIndex Other(NrbfGraph& g, int x) { return NrbfClassBuilder(g, "Other", "Lib").Int32("x", x).Build(); }

NrbfIndex Pair(NrbfGraph& g, NrbfIndex a, NrbfIndex b) {
  return NrbfClassBuilder(g, "Pair", "Lib").Class("a", "Other", "Lib", a).Class("b", "Other", "Lib", b).Build();
}

// Everything up to the values of a and b, which each test appends itself. The library takes id 2
// straight after the root's 1, so the first object a member refers to gets 3.
Bytes PairHead() {
  Bytes b = Header();
  Append(b, {0x0C});
  AppendI32(b, 2);
  AppendText(b, "Lib");
  Append(b, {0x05});
  AppendI32(b, 1);
  AppendText(b, "Pair");
  AppendI32(b, 2);
  AppendText(b, "a");
  AppendText(b, "b");
  // Both members have binary type 4, a class from a library, so each is followed by its class name
  // and library id in member order.
  Append(b, {4, 4});
  AppendText(b, "Other");
  AppendI32(b, 2);
  AppendText(b, "Other");
  AppendI32(b, 2);
  AppendI32(b, 2);  // Pair's library
  return b;
}

TEST(NrbfWriterLayoutTest, SecondObjectOfAClassIsAShortRecordNamingTheFirst) {
  NrbfGraph g;
  // C++ does not fix which of the two Other calls runs first, so their graph indexes may swap. The
  // expected bytes hold either way, because message ids follow the order of the members a and b.
  const NrbfIndex root = Pair(g, Other(g, 10), Other(g, 20));
  Bytes expected = PairHead();
  Append(expected, {0x09});
  AppendI32(expected, 3);
  Append(expected, {0x09});
  AppendI32(expected, 4);
  Append(expected, {0x05});
  AppendI32(expected, 3);
  AppendText(expected, "Other");
  AppendI32(expected, 1);
  AppendText(expected, "x");
  // Binary type 0 is a primitive and 8 is Int32. The value 10 therefore follows the library id
  // directly, without a record of its own.
  Append(expected, {0, 8});
  AppendI32(expected, 2);
  AppendI32(expected, 10);
  Append(expected, {0x01});
  AppendI32(expected, 4);
  AppendI32(expected, 3);  // metadata of object 3
  AppendI32(expected, 20);
  Append(expected, {0x0B});
  EXPECT_EQ(Write(g, root), expected) << "ids 3 and 4 in reference order; the second Other borrows object 3's metadata";
}

TEST(NrbfWriterLayoutTest, SharedObjectIsWrittenOnceAndNullIsANullRecord) {
  NrbfGraph g;
  const NrbfIndex shared = Other(g, 10);
  const NrbfIndex twice = Pair(g, shared, shared);
  Bytes written = Write(g, twice);
  Bytes head = PairHead();
  Append(head, {0x09});
  AppendI32(head, 3);
  Append(head, {0x09});
  AppendI32(head, 3);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), written.begin())) << "both members refer to object 3";
  // The 27 bytes of the Other record are type 1, id 4, name 6, member count 4, member name 2,
  // member type 2, library 4 and value 4. The last 1 is the message end.
  EXPECT_EQ(written.size(), head.size() + 27 + 1) << "one Other record, then the message end";

  NrbfGraph h;
  const NrbfIndex withNull = Pair(h, Other(h, 1), Kestrum::kNrbfNoObject);
  const Bytes bytes = Write(h, withNull);
  Bytes nullHead = PairHead();
  Append(nullHead, {0x09});
  AppendI32(nullHead, 3);
  Append(nullHead, {0x0A});
  EXPECT_TRUE(std::equal(nullHead.begin(), nullHead.end(), bytes.begin())) << "a null member is one ObjectNull byte";
}

// Object arrays and strings are never written for the game's records, but the writer
// must still produce what a reader takes back unchanged.
TEST(NrbfWriterLayoutTest, NullRunsStringsAndLongTextsRoundTrip) {
  NrbfGraph g;
  Kestrum::NrbfObject text;
  text.kind = Kestrum::NrbfObject::Kind::String;
  // 200 is over the 127 that seven bits hold, so the prefix becomes C8 01: the low seven bits 72
  // with the continuation bit set, then 1.
  text.text = std::string(200, 'x');  // needs a two-byte length prefix
  const NrbfIndex s = g.AddObject(text);
  Kestrum::NrbfObject array;
  array.kind = Kestrum::NrbfObject::Kind::ObjectArray;
  array.elementType.binaryType = Kestrum::NrbfBinaryType::Object;
  // Slots are null at 0, the string at 1, nulls at 2 to 4, the string at 5, nulls at 6 to 305 and
  // an Int32 at 306, 307 in all. This puts a single null, a short run and a run beyond 255 into
  // one array.
  array.values.resize(1 + 1 + 3 + 1 + 300 + 1);
  array.values[1] = Kestrum::NrbfValue::Object(s);
  array.values[5] = Kestrum::NrbfValue::Object(s);
  array.values[306] = Kestrum::NrbfValue::Int32(-2);
  array.lengths = {static_cast<std::int32_t>(array.values.size())};
  const NrbfIndex root = g.AddObject(array);

  const Bytes bytes = Write(g, root);
  Kestrum::NrbfMessage m;
  std::string error;
  ASSERT_TRUE(Kestrum::ReadNrbf(bytes, m, error)) << "our own output should read: " << error;
  const auto& back = m.graph.objects[static_cast<std::size_t>(m.root)];
  ASSERT_EQ(back.values.size(), array.values.size()) << "the array length survives";
  // Comparing every slot shows that the null runs expand to their exact length. A run one too long
  // or too short would shift the string or the number behind it.
  for (std::size_t i = 0; i < back.values.size(); ++i)
    EXPECT_EQ(back.values[i].kind, array.values[i].kind) << "slot " << i << " keeps its kind";
  EXPECT_EQ(back.values[1].index, back.values[5].index) << "both references name the one string";
  EXPECT_EQ(m.graph.objects[static_cast<std::size_t>(back.values[1].index)].text, text.text) << "the long text survives";
  EXPECT_EQ(back.values[306].AsInt32(), -2) << "a typed primitive survives";
  // A run of 3 nulls uses ObjectNullMultiple256, a run of 300 ObjectNullMultiple.
  const std::uint8_t shortRun[] = {0x0D, 0x03};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(shortRun), std::end(shortRun)), bytes.end())
      << "3 nulls should be one short null run";
  // The count is a little-endian 32-bit number: 2C 01 00 00 is 0x12C, or 300.
  const std::uint8_t longRun[] = {0x0E, 0x2C, 0x01, 0x00, 0x00};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(longRun), std::end(longRun)), bytes.end())
      << "300 nulls should be one long null run";
}

TEST(NrbfWriterErrorTest, InconsistentGraphsAreRefusedWithAReason) {
  NrbfGraph g;
  const NrbfIndex o = Other(g, 1);
  // Replaces the value behind the builder's back, so the class still declares x as Int32 while the
  // slot holds a Boolean.
  g.objects[static_cast<std::size_t>(o)].values[0] = Kestrum::NrbfValue::Boolean(true);
  Bytes out;
  std::string error;
  EXPECT_FALSE(Kestrum::WriteNrbf(g, o, out, error)) << "an Int32 member holding a Boolean cannot be written";
  EXPECT_NE(error.find("Other.x holds no Int32"), std::string::npos) << error;

  NrbfGraph h;
  // 42 is no index in this nearly empty graph. The builder takes it as given, and the mismatch
  // comes to light when the graph is written.
  const NrbfIndex dangling = Pair(h, 42, Kestrum::kNrbfNoObject);
  EXPECT_FALSE(Kestrum::WriteNrbf(h, dangling, out, error)) << "a reference out of range cannot be written";
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  EXPECT_FALSE(Kestrum::WriteNrbf(h, 99, out, error)) << "a root out of range cannot be written";
}

}  // namespace
