/*
 * Keeps four sets of expected save values and uses them both to check records and to build them.
 * SaveValues is a flat list of what a GameSaves holds in its sub-objects; two of the sets are
 * edits of Progressed. ExpectValues compares a record with a set, and Build makes a record from
 * one, so a built record can go through the same check as one that was read.
 */
#pragma once
// The values of the reference save files, as their index lists them, and builders that
// make the same records in code.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/GameSaves.h"

namespace SaveTest {

// NewPlayer and Progressed fill this struct by position, so a field added in the middle shifts
// each value after it.
struct SaveValues {
  // No value means a null sequence, which does not equal an empty one: NewPlayer has the first,
  // BigList the second.
  std::optional<std::vector<int>> levelSeq;
  int currentLevel = 0;
  bool hasGameStats = true;
  int coins = 0;
  bool isVibroActive = true;
  std::uint64_t dateRaw = 0;
  std::vector<int> openHats;
  int hatsCapacity = 0;
  int hatsVersion = 0;
  int currentHatId = 0;
  bool isDirty = false;
  int amount = 0;
};

inline std::vector<int> Range(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

inline SaveValues NewPlayer() { return {std::nullopt, 0, true, 0, true, 0, {0}, 8, 1, 0, false, 0}; }
inline SaveValues Progressed() {
  return {std::vector<int>{3, 1, 4, 1, 5}, 27, true, 12, false, 0x48DC6D9B48E39280ull, {0, 3, 2}, 4, 3, 3, true, 1234};
}
inline SaveValues GameStatsNull() {
  SaveValues v = Progressed();
  v.hasGameStats = false;
  return v;
}
inline SaveValues BigList() {
  SaveValues v = Progressed();
  v.levelSeq = std::vector<int>{};
  v.currentLevel = 2147483647;
  v.openHats = Range(20);
  // Twenty hats added one by one fit a capacity that doubles from 4: 4, 8, 16, 32. The change
  // counter goes up by one per add, hence 20.
  v.hatsCapacity = 32;
  v.hatsVersion = 20;
  v.amount = -5;
  v.dateRaw = 0x88DC6D9B48E39280ull;
  return v;
}

// Checks every stored field of `s` against `v`.
inline void ExpectValues(const Client::GameSaves& s, const SaveValues& v, const std::string& what) {
  // A failed ASSERT leaves only this function, before the lines below can follow a null pointer;
  // the calling test goes on.
  ASSERT_NE(s.levelState, nullptr) << what << ": levelState should be there";
  EXPECT_EQ(s.levelState->levelSeq, v.levelSeq) << what << ": levelSeq";
  EXPECT_EQ(s.levelState->currentLevel, v.currentLevel) << what << ": currentLevel";
  if (v.hasGameStats) {
    ASSERT_NE(s.gameStats, nullptr) << what << ": gameStats should be there";
    EXPECT_EQ(s.gameStats->coins, v.coins) << what << ": coins";
    EXPECT_EQ(s.gameStats->isVibroActive, v.isVibroActive) << what << ": isVibroActive";
    EXPECT_EQ(s.gameStats->tutorial1DateTime.raw, v.dateRaw) << what << ": tutorial1DateTime";
  } else {
    EXPECT_EQ(s.gameStats, nullptr) << what << ": gameStats is stored as null";
  }
  ASSERT_NE(s.skinService, nullptr) << what << ": skinService should be there";
  const auto& hats = s.skinService->openHats;
  EXPECT_EQ(std::vector<int>(hats.begin(), hats.end()), v.openHats) << what << ": openHats";
  EXPECT_EQ(hats.Capacity(), v.hatsCapacity) << what << ": openHats capacity";
  EXPECT_EQ(hats.Version(), v.hatsVersion) << what << ": openHats change counter";
  EXPECT_EQ(s.skinService->currentHatId, v.currentHatId) << what << ": currentHatId";
  ASSERT_NE(s.moneyService, nullptr) << what << ": moneyService should be there";
  EXPECT_EQ(s.moneyService->isDirty, v.isDirty) << what << ": isDirty";
  EXPECT_EQ(s.moneyService->amount(), v.amount) << what << ": _amount";
}

// The record the game would hold for `v`, built through the game's own operations: the
// hats are added one by one to a fresh list, as the game adds them.
inline Client::GameSaves Build(const SaveValues& v) {
  Client::GameSaves s;
  s.levelState = std::make_unique<Client::Systems::LevelState>();
  s.levelState->levelSeq = v.levelSeq;
  s.levelState->currentLevel = v.currentLevel;
  if (v.hasGameStats) {
    s.gameStats = std::make_unique<Client::GameStats>();
    s.gameStats->coins = v.coins;
    s.gameStats->isVibroActive = v.isVibroActive;
    s.gameStats->tutorial1DateTime.raw = v.dateRaw;
  }
  // Capacity and change counter are not copied from v, they come out of the adds below. A capacity
  // of 8 selects New(), which has to give NewPlayer that capacity after a single add; the other
  // sets start from a plain service.
  s.skinService = v.hatsCapacity == 8 ? Client::SkinService::New() : std::make_unique<Client::SkinService>();
  for (int id : v.openHats) s.skinService->openHats.Add(id);
  s.skinService->currentHatId = v.currentHatId;
  s.moneyService = std::make_unique<Client::MoneyService>();
  s.moneyService->amount(v.amount);
  // Written after the amount, so the flag ends as v has it whatever the setter does.
  s.moneyService->isDirty = v.isDirty;
  return s;
}

}  // namespace SaveTest
