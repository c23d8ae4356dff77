// The save record against the reference files: reading them, and writing the same bytes.
#include <gtest/gtest.h>

#include "frame/GameSaves.h"
#include "frame/GameSavesTestValues.h"
#include "support/SaveTestSupport.h"

namespace {

using Client::GameSaves;
using SaveTest::Fixture;
using SaveTest::SaveValues;

// Fixes the record type for the tests below. A rejected file gives a null pointer and its reason
// in error, so check the pointer before using it.
std::unique_ptr<GameSaves> Decode(const std::vector<std::uint8_t>& bytes, std::string& error) {
  return Kestrum::DecodeNrbf<GameSaves>(bytes, error);
}

// A reference file and the values it must decode to. Several files may share one set of values and
// differ in how the record is laid out.
struct FileCase {
  const char* file;
  SaveValues values;
};

// Builds the table from the named value sets and adjusts copies where a file differs: the shared
// array is expected with all four elements, its last zero included, and the file without coins
// differs from the progressed one by coins being 0.
std::vector<FileCase> ReadableFiles() {
  SaveValues shared = SaveTest::Progressed();
  shared.levelSeq = std::vector<int>{0, 3, 2, 0};
  SaveValues missingCoins = SaveTest::Progressed();
  missingCoins.coins = 0;
  return {
      {"new_player.bin", SaveTest::NewPlayer()},
      {"progressed.bin", SaveTest::Progressed()},
      {"gamestats_null.bin", SaveTest::GameStatsNull()},
      {"big_list.bin", SaveTest::BigList()},
      {"tail_garbage.bin", SaveTest::NewPlayer()},
      {"ours/reordered.bin", SaveTest::Progressed()},
      {"ours/inline.bin", SaveTest::Progressed()},
      {"ours/repeated_class.bin", SaveTest::Progressed()},
      {"ours/shared_array.bin", shared},
      {"ours/extra_records.bin", SaveTest::Progressed()},
      {"ours/untyped.bin", SaveTest::Progressed()},
      // As the runtime's reader takes them: a member that is not in the file keeps its
      // default, an integer recorded wider is taken when it fits.
      {"ours/missing_member.bin", missingCoins},
      {"ours/wide_integer.bin", SaveTest::Progressed()},
  };
}

TEST(GameSavesFileTest, EveryReadableFileHoldsTheValuesOfItsIndex) {
  for (const auto& c : ReadableFiles()) {
    std::string error;
    const auto saves = Decode(Fixture(c.file), error);
    // The record is dereferenced next, so a file that fails to decode ends the test here, and the
    // files after it are not tried.
    ASSERT_NE(saves, nullptr) << c.file << " should decode: " << error;
    SaveTest::ExpectValues(*saves, c.values, c.file);
  }
}

// The encoder sees values and not the layout they were read from, so one set of values has one
// expected byte sequence. That is why a single file stands for each set, and the other layouts of
// the progressed values are absent.
TEST(GameSavesFileTest, WrittenBytesEqualTheReferenceForTheSameValues) {
  const std::pair<const char*, SaveValues> cases[] = {
      {"new_player.bin", SaveTest::NewPlayer()},
      {"progressed.bin", SaveTest::Progressed()},
      {"gamestats_null.bin", SaveTest::GameStatsNull()},
      {"big_list.bin", SaveTest::BigList()},
  };
  for (const auto& [file, values] : cases) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Kestrum::EncodeNrbf(SaveTest::Build(values), bytes, error)) << file << ": " << error;
    EXPECT_EQ(bytes, Fixture(file)) << "the record of " << file << " should be written byte for byte like it";
  }
}

// Unlike the test above, the record comes from the decoder and not from Build, so a value lost or
// altered while reading shows up as a changed byte.
TEST(GameSavesFileTest, DecodedRecordWritesBackUnchanged) {
  for (const char* file : {"new_player.bin", "progressed.bin", "gamestats_null.bin", "big_list.bin"}) {
    std::string error;
    const auto saves = Decode(Fixture(file), error);
    ASSERT_NE(saves, nullptr) << file << ": " << error;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(Kestrum::EncodeNrbf(*saves, bytes, error)) << file << ": " << error;
    EXPECT_EQ(bytes, Fixture(file)) << file << " read and written again should not change a byte";
  }
}

// The reason is the part of the error message that must appear; the message may say more around
// it.
struct RejectCase {
  const char* file;
  const char* reason;
};

TEST(GameSavesFileTest, FilesThatAreNoGameSavesAreRejectedWithTheirReason) {
  // The overflow case is the counterpart of the accepted wide integer: 1099511627776 is 2 to the
  // power of 40, while an Int32 ends at 2147483647, so the value cannot be narrowed and the file
  // is refused instead of cut to fit.
  const RejectCase cases[] = {
      {"foreign_root.bin", "expected a Client.GameSaves object, found Client.Other"},
      {"ours/bad_wrong_type.bin", "Client.Systems.LevelState.currentLevel is recorded as Boolean"},
      {"ours/bad_wrong_class.bin", "Client.GameSaves.gameStats refers to a Client.Systems.LevelState"},
      {"ours/bad_wide_integer_overflow.bin", "Client.Systems.LevelState.currentLevel holds 1099511627776, beyond Int32"},
      {"ours/bad_list_size.bin", "Client.SkinService.openHats has a count outside its array"},
      {"ours/bad_undefined_id.bin", "undefined object id 99"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Decode(Fixture(c.file), error), nullptr) << c.file << " should be rejected";
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": expected \"" << c.reason << "\", got \"" << error << "\"";
  }
}

}  // namespace
