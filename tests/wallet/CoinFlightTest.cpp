/*
 * Drives coin rewards through the level frame by frame: a request entity placed in the world turns
 * into moving coins on the next run, a landing coin adds its share to the balance, and the labels
 * are then rewritten from that balance. A test typically builds the level, runs one frame so the
 * first label refresh is over, makes a request and advances the clock. A default frame lasts 1/16
 * s, so frame counts stand for flight times, 16 of them being one second. The run that starts the
 * flights does not move them and is not part of that count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/DevShortcuts.h"
#include "engine/ui/UiLabel.h"
#include "support/InterfaceTestSupport.h"
#include "wallet/AddCoins.h"

namespace {

using Client::CoinMoveComponent;
using Client::CoinsAddOfWorldCmd;

// Shares the request and read-out helpers among the tests. The helpers that read the view or the
// canvas need Build() to have run, because they reach into objects of the built level.
class WalletFlightTest : public uitest::InterfaceLevel {
 protected:
  // Returns copies in the order the filter yields them, so a test can still read a coin's start,
  // target and share after later frames. The tests take index 0 as the coin without delay.
  std::vector<CoinMoveComponent> Coins() {
    std::vector<CoinMoveComponent> out;
    for (const uitest::Entity e : world.Filter<CoinMoveComponent>().End()) out.push_back(world.Get<CoinMoveComponent>(e));
    return out;
  }
  std::string Label() const { return view().coinLabels.at(0)->text; }
  glm::vec2 CounterPoint() const {
    return canvas.coinMoverView->targetPositions.at(0)->gameObject()->GetComponent<engine::UiRect>()->canvasPosition();
  }
  // Only queues the request on a new entity; nothing happens until the next Frames() call. The
  // point is given in canvas space, so no camera projection takes part in the expected positions.
  void Request(int amount, int countCoins, int id = 0, glm::vec3 at = {300, 900, 0}) {
    auto& cmd = world.Add<CoinsAddOfWorldCmd>(world.NewEntity());
    cmd.space = CoinsAddOfWorldCmd::Space::CameraCanvas;
    cmd.position = at;
    cmd.amount = amount;
    cmd.countCoins = countCoins;
    cmd.id = id;
  }
};

TEST_F(WalletFlightTest, ARewardIsSharedAmongItsCoinsTheFirstTakingTheRest) {
  struct Case {
    int amount;
    int countCoins;
    std::vector<int> shares;
  };
  // Each share is the whole-number quotient and the first coin also takes the remainder: 100 / 8
  // gives 12 with 4 left, so 16 and seven times 12. With 5 / 8 the quotient is 0 and the first
  // coin carries all 5. A count of zero or below is treated as one coin.
  const Case cases[] = {
      {100, 8, {16, 12, 12, 12, 12, 12, 12, 12}},
      {5, 8, {5, 0, 0, 0, 0, 0, 0, 0}},
      {64, 8, {8, 8, 8, 8, 8, 8, 8, 8}},
      {37, 0, {37}},
      {37, -4, {37}},
      {9, 1, {9}},
  };
  Build();
  Frames(1);
  for (const Case& c : cases) {
    // The cases run in one level and the balance keeps growing, so the reward is checked as a
    // difference.
    const int before = money.amount();
    Request(c.amount, c.countCoins);
    Frames(1);
    const auto coins = Coins();
    // Has to stop the test on a mismatch, since the loop below indexes the shares by coin number.
    ASSERT_EQ(coins.size(), c.shares.size()) << c.amount << " in " << c.countCoins << ": one coin per share";
    for (size_t i = 0; i < coins.size(); ++i) {
      EXPECT_EQ(coins[i].amount, c.shares[i]) << c.amount << " in " << c.countCoins << ", coin " << i;
      EXPECT_FLOAT_EQ(coins[i].time, -0.025f * static_cast<float>(i)) << "each coin starts 25 ms behind the previous";
      EXPECT_NE(coins[i].transform.get(), nullptr) << "every coin has its object";
    }
    EXPECT_EQ(Count<CoinsAddOfWorldCmd>(), 0) << "the request is consumed";
    // 25 frames are 1.5625 s, enough for the last of eight coins, which starts at -0.175 s and
    // needs 1.175 s. It also leaves no coin flying into the next case.
    Frames(25);
    EXPECT_EQ(Count<CoinMoveComponent>(), 0) << "every coin has landed after 1.175 s";
    EXPECT_EQ(money.amount() - before, c.amount) << c.amount << " in " << c.countCoins << ": the whole reward arrives";
    EXPECT_EQ(Label(), std::to_string(money.amount())) << "the labels follow the balance";
  }
}

TEST_F(WalletFlightTest, EachCoinIsCreditedWhenItLandsNotBefore) {
  Build();
  Frames(1);
  Client::EcsComponentExtension::AddCoins(world, 100, glm::vec3(300, 900, 0));
  Frames(1);  // the flights start; they first move in the next run
  // Coin 0 lands once its clock reaches 1 s: 16 frames of 1/16 s; coin i needs 0.025 * i more.
  Frames(15);
  EXPECT_EQ(money.amount(), 0) << "nothing is credited while the coins fly";
  Frames(1);
  EXPECT_EQ(money.amount(), 16) << "the first coin carries 16 and lands first";
  // The clock is now at 17/16 = 1.0625 s, which covers the delays of 0.025 and 0.05 s but not the
  // 0.075 s of coin 3. The next frame, at 1.125 s, just reaches coin 5 with its 0.125 s, and the
  // one at 1.1875 s covers the last two.
  Frames(1);
  EXPECT_EQ(money.amount(), 16 + 2 * 12) << "coins 1 and 2 (25 and 50 ms behind) land in the next frame";
  Frames(1);
  EXPECT_EQ(money.amount(), 16 + 5 * 12) << "coins 3 to 5 in the one after";
  Frames(1);
  EXPECT_EQ(money.amount(), 100) << "the eighth coin lands about 1.175 s after the request";
  EXPECT_EQ(Count<CoinMoveComponent>(), 0);
  EXPECT_EQ(canvas.coinMoverView->parent->childCount(), 1) << "the coin objects are gone; only the templates stay";
}

TEST_F(WalletFlightTest, CoinsLandingInOneFrameAreCreditedOnceAndTheLabelsRewrittenOnce) {
  Build();
  Frames(1, 0.3f);  // every frame of this test lasts 0.3 s, so the smoothed frame time is 0.3 s too
  Client::EcsComponentExtension::AddCoins(world, 100, glm::vec3(300, 900, 0));
  Frames(1, 0.3f);  // the flights start
  // After four runs of 0.3 s every coin's clock is between 1.025 and 1.2; after three, below 1.
  Frames(3, 0.3f);
  EXPECT_EQ(money.amount(), 0) << "no coin has landed after 0.9 s";
  // Cleared so that the refresh counted below can come only from the landings of the next frame.
  money.isDirty = false;
  Frames(1, 0.3f);
  EXPECT_EQ(money.amount(), 100) << "all eight coins land in this frame";
  EXPECT_EQ(Count<Client::CoinChangeEvent>(), 1) << "the labels are rewritten once for the eight coins";
  EXPECT_EQ(Label(), "100");
}

TEST_F(WalletFlightTest, ACoinMovesAlongTheCurveFromItsStartToTheCounter) {
  Build();
  Frames(1);
  Client::EcsComponentExtension::AddCoins(world, 8, glm::vec3(300, 900, 0));
  Frames(1);
  // A copy, so the start and target stay as they were at launch while the level's own component
  // moves on. Coin 0 has no delay, so its clock equals the time flown.
  const CoinMoveComponent first = Coins().at(0);
  EXPECT_LE(glm::distance(first.startPosition, glm::vec2(300, 900)), 0.5f + 1e-4f)
      << "a coin starts inside the disc of radius 0.5 around the reward's point";
  EXPECT_NEAR(first.targetPosition.x, CounterPoint().x, 1e-3f) << "the coins fly to the counter";
  EXPECT_NEAR(first.targetPosition.y, CounterPoint().y, 1e-3f);
  // Points into the coin's live object, which is removed on landing; use it only while the coin is
  // still in flight.
  auto* rect = first.transform->gameObject()->GetComponent<engine::UiRect>();
  EXPECT_NEAR(glm::distance(rect->canvasPosition(), first.startPosition), 0, 1e-3f) << "a new coin sits at its start";
  Frames(8);  // half a second: the ease-in-out curve is at one half
  const glm::vec2 middle = (first.startPosition + first.targetPosition) * 0.5f;
  EXPECT_NEAR(rect->canvasPosition().x, middle.x, 0.01f) << "half-way along the flight at 0.5 s";
  EXPECT_NEAR(rect->canvasPosition().y, middle.y, 0.01f);
  EXPECT_EQ(first.transform->parent(), canvas.coinMoverView->parent) << "coins fly inside their layer";
}

TEST_F(WalletFlightTest, TheBalanceReachesTheLabelsOnTheFirstRunAndAfterEveryChange) {
  money.amount(750);
  // Setting the balance raises the flag, so it must be lowered again, or the first run would
  // refresh the labels for that reason alone.
  money.isDirty = false;  // as loaded: nothing says the labels are stale
  Build();
  Frames(1);
  EXPECT_EQ(Label(), "750") << "the first run writes the balance whatever the flag said";
  money.Take(500);  // a purchase: no flight
  EXPECT_EQ(Label(), "750");
  Frames(1);
  EXPECT_EQ(Label(), "250") << "a purchase shows on the next run";
  EXPECT_FALSE(money.isDirty) << "the refresh clears the flag";
  Frames(1);
  EXPECT_EQ(Count<Client::CoinChangeEvent>(), 0) << "no refresh, no change event";
}

TEST_F(WalletFlightTest, DevelopmentKeysRewardOnlyWhenTheShortcutsAreOn) {
  Build();
  Frames(1);
  engine::Input::FeedKeyPress(engine::Key::Alpha9);
  engine::Input::FeedKeyPress(engine::Key::G);
  // 30 frames are 1.875 s, longer than a full eight-coin flight, so a reward started by G would
  // have landed by now and been noticed.
  Frames(30);
  EXPECT_EQ(money.amount(), 0) << "without --dev the keys 9 and G hand out nothing";
}

TEST_F(WalletFlightTest, DevelopmentKeysRewardThroughAFlightOrAtOnce) {
  // Stays in scope to the end of the test, so the shortcuts are on for both key presses.
  Client::ScopedDevShortcuts shortcuts;
  Build();
  Frames(1);
  engine::Input::FeedKeyPress(engine::Key::Alpha9);
  Frames(1);
  EXPECT_EQ(money.amount(), 100) << "key 9 adds 100 coins at once";
  Frames(1);
  EXPECT_EQ(Label(), "100") << "and the labels show them on the next run";

  engine::Input::FeedKeyPress(engine::Key::G);
  Frames(1);  // the request is made by the mover's system, the flights start in the same run
  const auto coins = Coins();
  ASSERT_EQ(coins.size(), 8u) << "key G flies eight coins";
  // The camera looks straight at (28, 0, 4); the test point lies next to it, so the coins
  // start about the middle of the canvas.
  EXPECT_NEAR(coins[0].startPosition.x, 540, 3) << "a level point is projected onto the canvas";
  EXPECT_NEAR(coins[0].startPosition.y, 960, 3);
  // 20 frames are 1.25 s, just past the 1.175 s the eighth coin needs. The expected 200 includes
  // the 100 from key 9.
  Frames(20);
  EXPECT_EQ(money.amount(), 200) << "key G rewards 100 coins";
}

TEST_F(WalletFlightTest, ARewardWithoutACoinLookStillReachesTheBalance) {
  Build(uitest::LevelOptions::WithCoinSettings(false));
  // Must exist before the request is handled, because the message is logged during that run.
  engine::LogCapture log;
  Frames(1);
  Client::EcsComponentExtension::AddCoins(world, 40, glm::vec3(300, 900, 0));
  Frames(1);
  EXPECT_EQ(money.amount(), 40) << "without flying-coin settings the reward is credited at once";
  EXPECT_TRUE(log.Contains("Coins| no coin look or destination for id 0")) << "and the missing settings are reported";
}

TEST_F(WalletFlightTest, OnlyCoinsOfIdZeroAreCredited) {
  Build();
  Frames(1);
  // Unlike the id 0 reward without a look, which is credited at once, this one must vanish without
  // touching the balance. One frame is enough to tell the two apart.
  Request(30, 3, /*id=*/1);  // this level has no look for id 1
  Frames(1);
  EXPECT_EQ(money.amount(), 0) << "a reward of another id never reaches the balance";
  EXPECT_EQ(Count<CoinsAddOfWorldCmd>(), 0) << "the request is dropped";
}

TEST_F(WalletFlightTest, ANewRequestStartsInWorldSpaceWithIdZero) {
  Build();
  const uitest::Entity e = world.NewEntity();
  // No field is set and no frame is run, so the checks see the bare defaults.
  const auto& cmd = world.Add<CoinsAddOfWorldCmd>(e);
  EXPECT_EQ(cmd.space, CoinsAddOfWorldCmd::Space::World) << "a request's point is a level point unless said otherwise";
  EXPECT_EQ(cmd.id, 0);
}

}  // namespace
