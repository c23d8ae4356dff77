/*
 * Checks the text form of replays and scripts in memory, without running the game. Structs are
 * turned into text by HeaderLine, FrameLine and OutcomeLines, joined in that order and read back
 * by ParseReplay, which gives a result that tests false and an error message when it refuses the
 * text. Hand-written texts cover scripts, a recording without an end and malformed input.
 * CompareOutcomes and the Base64 pair are also tested directly. The tests share only a constant
 * header and a bit comparison, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "replay/ReplayFile.h"

namespace {

using namespace Client;

const std::string kHeader = R"({"floodtower":"replay","format":1,"version":"0.1.0","seed":7,"level":2})" "\n";

// Compares bytes because == calls -0.0f and 0.0f equal, which would hide a lost sign.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ReplayFileTest, FramesWrittenAndReadBackKeepEveryBit) {
  ReplayHeader header;
  header.version = "9.9.9";
  // A reader that went through a double would fail here: 2^64 - 1 has no exact double and rounds
  // to 2^64.
  header.seed = 18446744073709551615ull;  // the largest seed
  header.level = 3;
  // The length is given because the text starts with a zero byte; without it the string would be
  // empty.
  header.save = std::string("\0\x01\xff gs", 6);
  ReplayLine line;
  line.frame = 12;
  // Frame times and positions a window gives: none of them has a short decimal form.
  const float odd[] = {1.0f / 60, 0.1f, 2.8993e-05f, std::numeric_limits<float>::denorm_min(), -0.0f, 16777215.0f,
                       std::nextafter(1.0f, 2.0f)};
  line.dt = odd[0];
  line.screen = ReplayScreen{{1920, 1080}, 1.25f};
  for (float v : odd) {
    engine::InputEvent e(engine::InputEvent::Type::Pointer);
    e.pointer.phase = engine::PointerPhase::Move;
    // The negated y sends each value through with both signs, so -0.0f is tested beside +0.0f.
    e.pointer.position = {v, -v};
    line.events.push_back(e);
  }
  // Added after the pointer events, so event i still matches odd[i] and this one is found with
  // back().
  engine::InputEvent key(engine::InputEvent::Type::KeyDown);
  key.key = engine::Key::Escape;
  line.events.push_back(key);
  // An optional inside an optional: the outer one says whether the line carries a steer entry at
  // all, the inner one whether that entry holds a direction.
  line.steer = std::optional<glm::vec2>(glm::vec2(0.09487797f, 0.99548894f));
  ReplayOutcome outcome;
  // Must not be below the last input frame, 12 here, or the parser refuses the outcome.
  outcome.frames = 40;
  outcome.matches.push_back({"Level03", 2, 30, "win", {{{odd[1], odd[2], odd[6]}, 4, false}}});
  outcome.finalRunners = {{{1, 2, 3}, 0, true}};

  std::string error;
  const auto replay = ParseReplay(HeaderLine(header) + FrameLine(line) + OutcomeLines(outcome), error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->header.seed, header.seed);
  EXPECT_EQ(replay->header.save, header.save);
  EXPECT_EQ(replay->header.version, "9.9.9");
  ASSERT_EQ(replay->lines.size(), 1u);
  const ReplayLine& back = replay->lines[0];
  ASSERT_TRUE(back.dt);
  EXPECT_TRUE(SameBits(*back.dt, odd[0]));
  ASSERT_EQ(back.events.size(), line.events.size());
  // Runs over odd, not over the events, since the last event is the key and has no pointer
  // position to compare.
  for (size_t i = 0; i < std::size(odd); ++i) {
    EXPECT_TRUE(SameBits(back.events[i].pointer.position.x, odd[i])) << "value " << i;
    EXPECT_TRUE(SameBits(back.events[i].pointer.position.y, -odd[i])) << "value " << i;
  }
  EXPECT_EQ(back.events.back().key, engine::Key::Escape);
  ASSERT_TRUE(back.steer && *back.steer);
  EXPECT_TRUE(SameBits((*back.steer)->y, 0.99548894f));
  ASSERT_TRUE(replay->outcome);
  EXPECT_TRUE(*replay->outcome == outcome);
  EXPECT_TRUE(CompareOutcomes(outcome, *replay->outcome).empty());
  EXPECT_FALSE(replay->script);
}

TEST(ReplayFileTest, AScriptWritesTapsWaitsAndSpans) {
  const std::string script = R"({"floodtower":"script","level":0}
# a comment and a blank line are allowed

{"after":0,"tap":"start.skins"}
{"after":5,"wait":"coins","text":"100"}
{"after":0,"hold":["W","Left"],"for":30}
{"after":2,"stick":[0.5,-2],"for":10}
{"after":1,"press":"Escape"}
{"after":0,"wait":"hatPopup.close","gone":true}
)";
  std::string error;
  const auto replay = ParseReplay(script, error);
  ASSERT_TRUE(replay) << error;
  EXPECT_TRUE(replay->script);
  EXPECT_FALSE(replay->outcome);
  ASSERT_EQ(replay->lines.size(), 6u);
  EXPECT_EQ(replay->lines[0].tap, "start.skins");
  EXPECT_EQ(replay->lines[1].waitText, "100");
  // The number given as "after" is stored in frame, and relative marks it as such.
  EXPECT_EQ(replay->lines[1].frame, 5);
  EXPECT_TRUE(replay->lines[1].relative);
  // One event for each held key; the length of the hold is kept apart in holdFrames.
  EXPECT_EQ(replay->lines[2].events.size(), 2u);
  EXPECT_EQ(replay->lines[2].holdFrames, 30);
  // Only y is out of range: -2 becomes -1, while 0.5 stays as it is.
  EXPECT_EQ(replay->lines[3].events[0].stick, glm::vec2(0.5f, -1)) << "the stick is clamped to its travel";
  EXPECT_EQ(replay->lines[4].events.size(), 2u) << "a press is a down and an up";
  EXPECT_TRUE(replay->lines[5].waitGone);
  EXPECT_EQ(replay->lines[5].lineNumber, 9);
}

TEST(ReplayFileTest, ARecordingCutShortHasNoOutcome) {
  std::string error;
  // The text stops at the end of a line, so what is there is still valid; a missing outcome is not
  // a parse error.
  const auto replay = ParseReplay(kHeader + "{\"f\":1,\"dt\":0.016666668}\n{\"f\":2,\"in\":[[\"down\",\"W\"]]}\n", error);
  ASSERT_TRUE(replay) << error;
  EXPECT_FALSE(replay->outcome);
  EXPECT_EQ(replay->lines.size(), 2u);
}

// Outside files: each broken or hostile one is refused with a message naming its line.
TEST(ReplayFileTest, BrokenFilesAreRefusedWithTheirLine) {
  // One past the limit, the smallest frame number that is too large.
  const std::string bigFrame = std::to_string(kMaxReplayFrames + 1);
  std::string manyEvents = "{\"f\":1,\"in\":[";
  // The <= makes one event more than allowed; the comma goes before each event but the first.
  for (size_t i = 0; i <= kMaxEventsPerLine; ++i) manyEvents += std::string(i ? "," : "") + "[\"blur\"]";
  manyEvents += "]}\n";
  struct Case {
    std::string text;
    // Only a part of the expected message, so wording around it may change without breaking the
    // case.
    const char* fragment;
  } cases[] = {
      {"", "the file is empty"},
      {"\n\n# only comments\n", "the file is empty"},
      {"PK\x03\x04\x14\x00binary", "line 1: not a line of JSON"},
      {"{\"floodtower\":\"save\"}\n", "line 1: this is not a replay"},
      {"[1,2,3]\n", "line 1: a line must be a JSON object"},
      {"{\"floodtower\":\"replay\",\"format\":2}\n", "newer than this game reads"},
      {"{\"floodtower\":\"replay\",\"seed\":-4}\n", "\"seed\" must be a whole number"},
      {"{\"floodtower\":\"replay\",\"save\":\"abc\"}\n", "\"save\" is not base64"},
      {"{\"floodtower\":\"replay\",\"colour\":1}\n", "unknown field \"colour\""},
      {kHeader + "{\"f\":5}\n{\"f\":4}\n", "line 3: frame 4 comes after frame 5"},
      {kHeader + "{\"f\":0}\n", "line 2: \"f\" must be 1 to"},
      {kHeader + "{\"f\":" + bigFrame + "}\n", "line 2: \"f\" must be 1 to"},
      {kHeader + "{\"f\":99999999999999999999999}\n", "line 2:"},
      {kHeader + "{\"dt\":0.1}\n", "a line needs its frame"},
      {kHeader + "{\"f\":1,\"after\":1}\n", "a line needs its frame"},
      {kHeader + "{\"f\":1,\"dt\":1e39}\n", "\"dt\" is out of range"},
      {kHeader + "{\"f\":1,\"dt\":-1}\n", "\"dt\" must be 0 to 10"},
      {kHeader + "{\"f\":1,\"screen\":[0,720]}\n", "the screen width must be 1 to"},
      {kHeader + "{\"f\":1,\"in\":[[\"down\",\"Hyper\"]]}\n", "unknown key \"Hyper\""},
      {kHeader + "{\"f\":1,\"in\":[[\"press\",1,2,7]]}\n", "a pointer button must be 0 to 2"},
      {kHeader + "{\"f\":1,\"in\":[[\"press\",1,2]]}\n", "needs 3 values"},
      {kHeader + "{\"f\":1,\"in\":[[\"warp\"]]}\n", "unknown input event \"warp\""},
      {kHeader + "{\"f\":1,\"in\":[\"down\"]}\n", "an input event must be"},
      {kHeader + manyEvents, "more than 4096 input events"},
      {kHeader + "{\"f\":1,\"steer\":[1]}\n", "\"steer\" must be [x, y]"},
      {kHeader + "{\"f\":1,\"for\":3}\n", "\"for\" goes with \"hold\" or \"stick\""},
      {kHeader + "{\"f\":1,\"text\":\"x\"}\n", "\"text\" and \"gone\" go with \"wait\""},
      {kHeader + "{\"f\":1,\"tap\":\"\"}\n", "\"tap\" needs a widget name"},
      {kHeader + "{\"f\":3}\n{\"final\":{\"frames\":2}}\n", "\"frames\" is less than the last frame"},
      {kHeader + "{\"final\":{\"frames\":2}}\n{\"f\":3}\n", "line 3: nothing may follow"},
      {kHeader + "{\"match\":{\"level\":\"L\"}}\n{\"f\":3}\n", "line 3: input comes after the outcome"},
      {kHeader + "{\"match\":{\"runners\":[{\"pos\":[1,2]}]}}\n", "a runner needs \"pos\""},
      {kHeader + "{\"f\":1,\"in\":" + std::string(100000, '[') + "\n", "line 2: not a line of JSON"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by the one before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(ParseReplay(c.text, error)) << c.fragment;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << "expected \"" << c.fragment << "\", got \"" << error << "\"";
  }
}

TEST(ReplayFileTest, OutcomesThatDifferSayWhere) {
  ReplayOutcome a;
  a.frames = 100;
  a.matches.push_back({"Level01", 2, 90, "win", {{{0, 1, 2}, 3, false}}});
  a.finalRunners = {{{5, 5, 5}, 0, false}};
  // Copied before the changes, so each difference found later comes from the three edits below.
  ReplayOutcome b = a;
  EXPECT_TRUE(CompareOutcomes(a, b).empty());
  b.matches[0].result = "lose";
  // The next float after 2 is about 2.0000002, so a comparison with a tolerance would miss it.
  b.matches[0].runners[0].position.z = std::nextafter(2.0f, 3.0f);  // one bit is a different position
  b.finalRunners.clear();
  const auto differences = CompareOutcomes(a, b);
  // Stops the test here if the count is off, as the checks below index the list. Differences come
  // in order: match result, its runners, then the end state.
  ASSERT_EQ(differences.size(), 3u);
  // The first argument is taken as the recorded outcome and the second as the present one; matches
  // are numbered from 1 in the message.
  EXPECT_NE(differences[0].find("match 1 (Level01): win recorded, lose now"), std::string::npos) << differences[0];
  EXPECT_NE(differences[1].find("runner 1 was at"), std::string::npos) << differences[1];
  EXPECT_NE(differences[2].find("at the end: 1 runners recorded, 0 now"), std::string::npos) << differences[2];
}

TEST(ReplayFileTest, Base64RoundTripsAndRefusesJunk) {
  // Lengths 0 to 3 cover each kind of padding: one byte left over needs two signs, two bytes need
  // one, a full group none. The last has a full group plus one byte, with a zero byte in front.
  for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                  std::string("\0\xff\x10\x80", 4)}) {
    const auto back = Base64Decode(Base64Encode(bytes));
    // Tests that decoding succeeded, not that it gave bytes: the empty string must decode to an
    // empty result.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes);
  }
  // In turn: an incomplete group, data after padding, too much padding, padding alone, a character
  // outside the alphabet, and a second group after a padded one.
  for (const char* junk : {"a", "ab=c", "a===", "====", "ab!d", "YQ==YQ=="}) EXPECT_FALSE(Base64Decode(junk)) << junk;
}

}  // namespace
