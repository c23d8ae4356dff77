/*
 * Drives a table that assigns sound effects to a fixed number of channels. The caller passes the
 * time in seconds, so each case is a hand-written timeline. Begin picks a channel and names the
 * effect it cut, and Active and EffectOn are then asked about a chosen moment.
 */
#include <gtest/gtest.h>

#include "engine/audio/VoiceTable.h"

namespace {

using engine::VoiceTable;

TEST(AudioVoiceTableTest, AnEffectNeverHasMoreVoicesThanItsLimit) {
  VoiceTable table(8);
  int replaced = 0;
  for (int i = 0; i < 30; ++i) {
    const VoiceTable::Choice c = table.Begin(/*effect*/ 1, /*maxVoices*/ 3, /*now*/ i * 0.01, /*seconds*/ 0.5);
    if (c.replacedEffect == 1) ++replaced;
  }
  EXPECT_EQ(table.Active(1, 0.3), 3) << "30 pickups in 0.3 s leave three voices sounding";
  EXPECT_EQ(replaced, 27) << "each voice past the limit replaced an older one of the same effect";
  EXPECT_EQ(table.Active(-1, 0.3), 3) << "the other channels stay free for other effects";
  // The last voice starts at 0.29 and lasts 0.5, so the query falls on its very end: a voice no
  // longer counts at its end time.
  EXPECT_EQ(table.Active(1, 0.29 + 0.5), 0) << "all voices have ended half a second after the last";
}

TEST(AudioVoiceTableTest, TheOldestVoiceGivesWay) {
  VoiceTable table(2);
  const int first = table.Begin(1, 4, 0.0, 1.0).channel;
  const int second = table.Begin(2, 4, 0.1, 1.0).channel;
  EXPECT_NE(first, second) << "two voices take two channels";
  const VoiceTable::Choice third = table.Begin(3, 4, 0.2, 1.0);
  EXPECT_EQ(third.channel, first) << "with every channel busy, the oldest voice is cut";
  EXPECT_EQ(third.replacedEffect, 1) << "and the cut voice is reported";
  EXPECT_EQ(table.EffectOn(first, 0.3), 3);
  // At 1.15 effect 3 still sounds until 1.2, while effect 2 ended at 1.1, so only the second
  // channel is free.
  const VoiceTable::Choice afterEnd = table.Begin(4, 4, 1.15, 1.0);
  EXPECT_EQ(afterEnd.channel, second) << "a channel whose voice ended is reused first";
  EXPECT_EQ(afterEnd.replacedEffect, -1) << "an ended voice is not cut";
}

TEST(AudioVoiceTableTest, FreedChannelsAreReusedAndNoChannelsMeansNoVoice) {
  VoiceTable table(1);
  table.Begin(1, 1, 0.0, 10.0);
  table.Free(0);
  // Without Free, effect 1 would hold the single channel until 10.0 and be reported as cut here.
  EXPECT_EQ(table.Begin(2, 1, 0.1, 1.0).replacedEffect, -1) << "a channel the device reported idle is free";
  VoiceTable none(0);
  EXPECT_EQ(none.Begin(1, 1, 0.0, 1.0).channel, -1) << "without channels nothing is placed";
}

}  // namespace
