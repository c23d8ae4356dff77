/*
 * Reads binary object messages into a graph and checks the result three ways: against known files,
 * by writing the graph back and comparing bytes, and by feeding broken input that must be refused
 * with a reason. Most reads go through Read, which supplies the game's class layouts; the limit
 * tests call the reader directly to show what happens without them. A successful read leaves the
 * objects, the root and the consumed size in the message, while a failed one leaves a text in
 * error.
 */
#include "kestrum/NrbfReader.h"

#include <gtest/gtest.h>

#include <random>

#include "frame/GameSaves.h"
#include "kestrum/NrbfClassBuilder.h"
#include "kestrum/NrbfWriter.h"
#include "support/SaveTestSupport.h"

namespace {

using Kestrum::NrbfMessage;
using SaveTest::Fixture;

Kestrum::NrbfReadOptions GameOptions() {
  Kestrum::NrbfReadOptions o;
  // The options keep a pointer to the layouts and not a copy, so the table has to outlive the
  // read.
  o.knownLayouts = &Client::GameSaves::NrbfLayouts();
  return o;
}

bool Read(const std::vector<std::uint8_t>& bytes, NrbfMessage& m, std::string& error) {
  return Kestrum::ReadNrbf(bytes, m, error, GameOptions());
}

std::string RootClass(const NrbfMessage& m) {
  const auto* layout = m.graph.LayoutOf(m.root);
  // A root without a class, such as an array, has no layout; the placeholder turns that into a
  // failed comparison instead of a null access.
  return layout ? layout->name : std::string("(none)");
}

struct ReferenceCase {
  const char* file;
  const char* rootClass;
  std::size_t messageSize;
};

TEST(NrbfReaderReferenceTest, EveryReferenceFileReadsUpToItsMessageEnd) {
  // The file with bytes after its end reports 919, the same as new_player.bin, so the trailing
  // bytes are not counted. The foreign root reads as well: the reader accepts any class it can
  // decode and leaves the judgement to its caller.
  const ReferenceCase cases[] = {
      {"new_player.bin", "Client.GameSaves", 919},   {"progressed.bin", "Client.GameSaves", 937},
      {"gamestats_null.bin", "Client.GameSaves", 846}, {"big_list.bin", "Client.GameSaves", 1029},
      {"foreign_root.bin", "Client.Other", 128},     {"tail_garbage.bin", "Client.GameSaves", 919},
  };
  for (const auto& c : cases) {
    NrbfMessage m;
    std::string error;
    ASSERT_TRUE(Read(Fixture(c.file), m, error)) << c.file << " should read: " << error;
    EXPECT_EQ(RootClass(m), c.rootClass) << c.file << ": the root comes from the header's root id";
    EXPECT_EQ(m.size, c.messageSize) << c.file << ": reading should stop right after the message end";
  }
}

// Reading a message and writing it again gives the canonical layout: for the reference
// files their own bytes, for our hand-laid files those of the message they hold.
TEST(NrbfRoundTripTest, ReadThenWriteGivesTheCanonicalBytes) {
  // Several inputs share one target because they hold the same objects in another order or record
  // form. The writer knows a single form, so equal bytes mean that nothing was lost or added while
  // reading.
  const std::pair<const char*, const char*> cases[] = {
      {"new_player.bin", "new_player.bin"},
      {"progressed.bin", "progressed.bin"},
      {"gamestats_null.bin", "gamestats_null.bin"},
      {"big_list.bin", "big_list.bin"},
      {"foreign_root.bin", "foreign_root.bin"},
      {"tail_garbage.bin", "new_player.bin"},
      {"ours/reordered.bin", "progressed.bin"},
      {"ours/inline.bin", "progressed.bin"},
      {"ours/repeated_class.bin", "progressed.bin"},
      {"ours/extra_records.bin", "progressed.bin"},
      {"ours/untyped.bin", "progressed.bin"},
  };
  for (const auto& [input, canonical] : cases) {
    NrbfMessage m;
    std::string error;
    ASSERT_TRUE(Read(Fixture(input), m, error)) << input << " should read: " << error;
    std::vector<std::uint8_t> written;
    ASSERT_TRUE(Kestrum::WriteNrbf(m.graph, m.root, written, error)) << input << " should write back: " << error;
    EXPECT_EQ(written, Fixture(canonical)) << input << " written again should equal " << canonical;
  }
}

struct MalformedCase {
  const char* file;
  const char* reason;
};

TEST(NrbfReaderMalformedTest, BrokenMessagesFailWithTheirReason) {
  const MalformedCase cases[] = {
      {"ours/bad_truncated.bin", "truncated record"},
      {"ours/bad_no_end.bin", "no message-end record"},
      {"ours/bad_header_version.bin", "unsupported format version"},
      {"ours/bad_undefined_id.bin", "undefined object id 99"},
      {"ours/bad_undefined_root.bin", "root object id 77 is not defined"},
      {"ours/bad_undefined_metadata.bin", "undefined metadata id 21"},
      {"ours/bad_undefined_library.bin", "undefined library id 2"},
      {"ours/bad_duplicate_id.bin", "object id 9 defined twice"},
      {"ours/bad_oversized_array.bin", "array longer than the record"},
      {"ours/bad_oversized_string.bin", "truncated record"},
      {"ours/bad_oversized_count.bin", "member count larger than the record"},
      {"ours/bad_deep_nesting.bin", "records nested too deeply"},
      {"ours/bad_null_run_in_class.bin", "run of nulls outside an array"},
  };
  for (const auto& c : cases) {
    NrbfMessage m;
    std::string error;
    EXPECT_FALSE(Read(Fixture(c.file), m, error)) << c.file << " should be rejected";
    // The reason needs to be only a part of the message, so the reader may add details such as a
    // position.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": expected \"" << c.reason << "\", got \"" << error << "\"";
  }
}

TEST(NrbfReaderMalformedTest, EveryTruncationOfAReferenceFileFails) {
  const auto bytes = Fixture("progressed.bin");
  // Covers each length from 0, an empty input, up to one byte short of the whole. The full length
  // is left out because that is a valid message.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    NrbfMessage m;
    std::string error;
    EXPECT_FALSE(Read(prefix, m, error)) << "the first " << n << " bytes are no complete message";
    EXPECT_FALSE(error.empty()) << "a failure after " << n << " bytes should say why";
  }
}

TEST(NrbfReaderMalformedTest, RandomBytesAndFlippedBytesNeverCrash) {
  // The fixed seed makes a failing round repeatable under the same number.
  std::mt19937 rng(1234);
  const auto good = Fixture("progressed.bin");
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes;
    // Even rounds use 0 to 199 random bytes, which mostly test the start of a message. Odd rounds
    // overwrite one to four bytes of a good file, which gets the reader much deeper before
    // something is wrong.
    if (round % 2 == 0) {
      bytes.resize(rng() % 200);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    } else {
      bytes = good;
      for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
        bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
    }
    NrbfMessage m;
    std::string error;
    // Either outcome is allowed, since a changed byte inside a text or number can still leave a
    // readable message. What counts is that a success has a usable root and a failure has a
    // reason.
    if (Read(bytes, m, error)) {
      ++accepted;
      EXPECT_TRUE(m.graph.IsValid(m.root)) << "an accepted message should have a valid root (round " << round << ")";
    } else {
      EXPECT_FALSE(error.empty()) << "a rejected message should say why (round " << round << ")";
    }
  }
  EXPECT_LT(accepted, 3000) << "random bytes should mostly be rejected";
}

TEST(NrbfReaderLimitsTest, ElementBudgetIsCheckedBeforeAllocating) {
  Kestrum::NrbfGraph g;
  // An array of plain integers needs no class layout, so the default options are enough and the
  // budget is the one thing that differs between the two reads.
  const auto array = Kestrum::NrbfAddInt32Array(g, std::vector<std::int32_t>(2000, 7));
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Kestrum::WriteNrbf(g, array, bytes, error)) << error;
  Kestrum::NrbfReadOptions small;
  small.maxElements = 1000;
  NrbfMessage m;
  EXPECT_FALSE(Kestrum::ReadNrbf(bytes, m, error, small)) << "2000 elements exceed a budget of 1000";
  EXPECT_NE(error.find("more members or elements than allowed"), std::string::npos) << error;
  EXPECT_TRUE(Kestrum::ReadNrbf(bytes, m, error)) << "the default budget should fit 2000 elements: " << error;
}

TEST(NrbfReaderLimitsTest, RecordsWithoutMemberTypesNeedKnownLayouts) {
  NrbfMessage m;
  std::string error;
  // The file names its members but not their types, so the reader cannot tell how many bytes a
  // value takes unless the caller supplies the layout.
  EXPECT_FALSE(Kestrum::ReadNrbf(Fixture("ours/untyped.bin"), m, error)) << "without known layouts the values cannot be read";
  EXPECT_NE(error.find("no member types known for class Client.GameSaves"), std::string::npos) << error;
  EXPECT_TRUE(Read(Fixture("ours/untyped.bin"), m, error)) << "with the game's layouts it reads: " << error;
}

TEST(NrbfReaderRecordsTest, RecordsTheGameNeverWritesAreReadFaithfully) {
  NrbfMessage m;
  std::string error;
  ASSERT_TRUE(Read(Fixture("ours/extra_records.bin"), m, error)) << error;
  const auto& objects = m.graph.objects;
  // Record order: string 50, object array 51 (its last slot the inline string 52), string
  // array 53, 2x3 array 54.
  ASSERT_GE(objects.size(), 5u);
  EXPECT_EQ(objects[0].text, "a stray string") << "the first record is a string";
  const auto& array = objects[1];
  ASSERT_EQ(array.values.size(), 300u) << "the object array has 300 slots";
  // The samples cover slots 0 to 2 and both ends of the long gap from 5 to 298. With the string,
  // the number and the inline string this adds up to 3 + 2 + 294 + 1 = 300 slots.
  for (int i : {0, 1, 2, 5, 298}) EXPECT_TRUE(array.values[static_cast<std::size_t>(i)].IsNull()) << "slot " << i << " is in a null run";
  EXPECT_EQ(array.values[3].kind, Kestrum::NrbfValue::Kind::Object) << "slot 3 refers to the string";
  // References are stored as positions in the graph's object list, so the string with id 50 in the
  // file becomes 0.
  EXPECT_EQ(array.values[3].index, 0) << "the reference resolves to the string's index";
  EXPECT_TRUE(array.values[4].Is(Kestrum::NrbfPrimitive::Int32)) << "slot 4 is a typed primitive";
  EXPECT_EQ(array.values[4].AsInt32(), -7);
  EXPECT_EQ(array.values[299].index, 2) << "the last slot holds the string written inline";
  EXPECT_EQ(objects[2].text, "inline") << "a string written inline in an array";
  EXPECT_EQ(objects[3].values.size(), 2u) << "the string array has two slots";
  EXPECT_EQ(objects[4].lengths, (std::vector<std::int32_t>{2, 3})) << "the rectangular array keeps its shape";
  // In a 2 by 3 array the element at row 1, column 2 lies at 1 * 3 + 2 = 5, the last place.
  EXPECT_EQ(objects[4].values[5].AsInt32(), 5) << "rectangular elements are stored last index fastest";
}

}  // namespace
