/*
 * Opens the results screen without playing a race and follows it from its first frame to the
 * command that loads a level. A click picks the plain or the rewarded choice, which leaves a
 * request for an ad; a result with the matching sender name then pays the coins, and the level
 * change comes after a delay. The tests post the clicks and ad results as entities or events
 * themselves and read the requests, payments and level commands left in the world. Clicks count
 * only from the screen's third frame, which is why most tests open it through a helper that runs
 * two.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/AdComponents.h"
#include "hats/HatComponents.h"
#include "levels/LevelComponents.h"
#include "match/MatchTestSupport.h"
#include "match/UI_FinalStatsScreenSystem.h"
#include "wallet/WalletComponents.h"

namespace matchtest {
namespace {

using namespace Client;

class MatchResultsScreenTest : public MatchLevel {
 protected:
  // Restricts the level to the systems of the match area. Ad results therefore have to be posted
  // by the tests, and the commands meant for other areas remain to be counted.
  PipelineRowFilter Rows() override { return RowsOf({PipelineArea::Match}); }

  // The results screen as the race makes it, with the player ranked at `playerPlaceId`.
  void Open(bool isWin, int playerPlaceId = 0) {
    // The ranking is filled in by hand and marked as actual before the screen's first frame, which
    // reads the place for its label. That frame runs Init and leaves the screen in its Run state.
    Start();
    leaderboard.playerPlaceId = playerPlaceId;
    leaderboard.isActualData = true;
    FinalStatsScreen& screen = world.Get<FinalStatsScreen>(world.NewEntity());
    screen.isWin = isWin;
    screen.reward = isWin ? 100 : 10;
    Frame();  // Init
  }
  // Through the frame in which clicks are not read yet.
  void OpenReady(bool isWin, int playerPlaceId = 0) {
    Open(isWin, playerPlaceId);
    Frame();
  }
  View::FinalStatsScreen& View() { return *canvasView->finalStatsScreen; }
  // Returns null once the screen's record is removed, so it is looked up anew at each use instead
  // of being kept across frames.
  FinalStatsScreen* Screen() { return First<FinalStatsScreen>(); }
  // Gives an empty name when no request exists, so a comparison with the expected sender fails
  // cleanly instead of dereferencing null.
  std::string InterstitialSender() {
    const AdInterstitialShowCmd* cmd = First<AdInterstitialShowCmd>();
    return cmd ? cmd->senderName : std::string();
  }
  std::string RewardedSender() {
    const AdRewardedShowCmd* cmd = First<AdRewardedShowCmd>();
    return cmd ? cmd->senderName : std::string();
  }
  void InterstitialResult(const std::string& sender) {
    world.Get<AdInterstitialResult>(world.NewEntity()).senderName = sender;
  }
  void RewardedResult(const std::string& sender, bool complete) {
    AdRewardedResult& r = world.Get<AdRewardedResult>(world.NewEntity());
    r.senderName = sender;
    r.isComplete = complete;
  }
  // Sums the payment commands still in the world. They stay there over later frames, so a second
  // payment would show as a doubled total.
  int PaidCoins() {
    int total = 0;
    for (const Entity e : world.Filter<CoinsAddOfWorldCmd>().End()) total += world.Get<CoinsAddOfWorldCmd>(e).amount;
    return total;
  }
};

TEST_F(MatchResultsScreenTest, TheScreenShowsThePlaceAndTheRewardsOfTheOutcome) {
  struct Case {
    bool win;
    int placeId;
    const char *place, *reward, *rewarded, *collect;
  };
  // The place id counts from zero and the label from one. The rewarded text is the base reward
  // times 3: 300 for a win, 30 for a loss.
  for (const Case c : {Case{true, 0, "PLACE: 1", "100", "300", "COLLECT 100"}, Case{false, 1, "PLACE: 2", "10", "30", "COLLECT 10"}}) {
    SCOPED_TRACE(c.win ? "won" : "lost");
    Restart();
    // Both are switched on first, otherwise finding them hidden after opening would prove nothing.
    canvasView->gameScreen->gameObject()->SetActive(true);
    canvasView->dragToMovePopup->SetActive(true);
    Open(c.win, c.placeId);
    EXPECT_TRUE(Shown(&View())) << "the results screen is shown";
    EXPECT_FALSE(Shown(canvasView->gameScreen)) << "the race screen is hidden";
    EXPECT_FALSE(Shown(canvasView->dragToMovePopup)) << "the popups are hidden";
    EXPECT_EQ(Shown(View().winState), c.win) << "the win header only after a win";
    EXPECT_EQ(Shown(View().failState), !c.win) << "the loss header only after a loss";
    EXPECT_TRUE(Shown(View().rvButton) && Shown(View().coinButton)) << "both ways to collect are offered";
    EXPECT_EQ(View().placeLabel->text, c.place);
    EXPECT_EQ(View().rewardLabel->text, c.reward);
    EXPECT_EQ(View().rvButtonMultiplierLabel->text, "x3");
    EXPECT_EQ(View().rvButtonLabel->text, c.rewarded) << "the rewarded choice offers three times the reward";
    EXPECT_EQ(View().coinButtonLabel->text, c.collect);

    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->state, FinalStatsScreen::State::Run);
    EXPECT_EQ(Screen()->rewardAdMultiplier, 3);
    Entity button = -1;
    ASSERT_TRUE(world.Unpack(Screen()->rvButtonEntity, button)) << "the rewarded button gets its styling record";
    const UIButtonCoin& style = world.Get<UIButtonCoin>(button);
    EXPECT_TRUE(style.isRewardedAdHandle) << "it greys while no rewarded ad is ready";
    EXPECT_EQ(style.gameObject.get(), View().rvButton->gameObject()) << "on the rewarded button";
  }
}

TEST_F(MatchResultsScreenTest, ClicksInTheFirstTwoFramesAreIgnored) {
  Start();
  // Makes the record directly instead of through Open, because the first click has to be posted
  // before the Init frame.
  world.Get<FinalStatsScreen>(world.NewEntity()).reward = 10;
  Click("final.coin");
  Frame();  // Init
  Click("final.coin");
  Frame();  // the first Run frame
  EXPECT_EQ(Count<AdInterstitialShowCmd>(), 0) << "no choice is taken before the third frame";
  EXPECT_FALSE(Screen()->isExitClick);
  Click("final.coin");
  Frame();
  EXPECT_EQ(InterstitialSender(), "finalScreen.next") << "the third frame takes the plain choice, after an interstitial";
  EXPECT_TRUE(Screen()->isExitClick);
}

TEST_F(MatchResultsScreenTest, OfTwoClicksInOneFrameOnlyTheFirstIsTaken) {
  struct Case {
    const char* first;
    const char* second;
    bool interstitial;
  };
  for (const Case c : {Case{"final.coin", "final.rv", true}, Case{"final.rv", "final.coin", false}}) {
    SCOPED_TRACE(c.first);
    Restart();
    OpenReady(true);
    // A click on another screen's widget comes first and must not use up the one choice.
    Click("start.skins");  // not the screen's
    Click(c.first);
    Click(c.second);
    Frame();
    EXPECT_EQ(Count<AdInterstitialShowCmd>(), c.interstitial ? 1 : 0);
    EXPECT_EQ(Count<AdRewardedShowCmd>(), c.interstitial ? 0 : 1);
    if (!c.interstitial) { EXPECT_EQ(RewardedSender(), "final.rv"); }
    // The request from the frame before is still unanswered, so the choice stands and this click
    // adds no second one.
    Click(c.second);
    Frame();
    EXPECT_EQ(Count<AdInterstitialShowCmd>() + Count<AdRewardedShowCmd>(), 1) << "later clicks are ignored too";
  }
}

TEST_F(MatchResultsScreenTest, ThePaidRewardLeadsOnTwoSecondsLater) {
  struct Case {
    const char* what;
    bool win;
    bool rewarded;
    int paid;
  };
  for (const Case c : {Case{"won, plain", true, false, 100}, Case{"won, rewarded", true, true, 300},
                       Case{"lost, plain", false, false, 10}, Case{"lost, rewarded", false, true, 30}}) {
    SCOPED_TRACE(c.what);
    Restart();
    OpenReady(c.win);
    Click(c.rewarded ? "final.rv" : "final.coin");
    Frame();
    if (c.rewarded) {
      // The result must carry the same sender name as the request, and a rewarded one must also be
      // complete, or nothing is paid.
      RewardedResult("final.rv", true);
    } else {
      InterstitialResult("finalScreen.next");
    }
    Frame(0.25f);  // the result is read: the payment
    EXPECT_EQ(PaidCoins(), c.paid) << "the coins fly off with the reward";
    EXPECT_EQ(Screen()->state, FinalStatsScreen::State::Destroy);
    EXPECT_FALSE(Shown(View().rvButton) || Shown(View().coinButton)) << "the buttons go once paid";
    if (c.rewarded) { EXPECT_EQ(View().rewardLabel->text, std::to_string(c.paid)) << "the label shows the tripled reward"; }
    // Copied now because the screen's record is gone by the time the button's entity is checked
    // below.
    const engine::ecs::PackedEntity button = Screen()->rvButtonEntity;

    // The wait starts after the payment frame. Eight steps of 0.25 s give exactly 2 s, which is
    // not yet enough; the ninth makes 2.25 s and sends the level command.
    Frames(8, 0.25f);  // exactly 2 s
    EXPECT_EQ(Count<LevelNextCmd>() + Count<LevelLoadCurrentCmd>(), 0) << "the level stays for more than 2 s";
    Frame(0.25f);
    EXPECT_EQ(Count<LevelNextCmd>(), c.win ? 1 : 0) << "a win leads to the next level";
    EXPECT_EQ(Count<LevelLoadCurrentCmd>(), c.win ? 0 : 1) << "a loss plays the level again";
    EXPECT_EQ(Count<FinalStatsScreen>(), 0) << "the screen's record is gone";
    Entity e = -1;
    EXPECT_FALSE(world.Unpack(button, e)) << "and so is the rewarded button's styling record";
    EXPECT_EQ(PaidCoins(), c.paid) << "paid once";
  }
}

TEST_F(MatchResultsScreenTest, ResultsForOthersOrUnwatchedAdsPayNothing) {
  OpenReady(true);
  Click("final.rv");
  Frame();
  // Complete, but addressed to another requester: the sender name alone keeps it from paying here.
  RewardedResult("hatPopup.buyAdRv", true);  // the hat shop's
  InterstitialResult("somewhere.else");
  Frame();
  EXPECT_EQ(PaidCoins(), 0) << "another requester's results pay nothing";
  EXPECT_EQ(Screen()->state, FinalStatsScreen::State::Run) << "the screen stays";
  EXPECT_TRUE(Shown(View().rvButton) && Shown(View().coinButton)) << "with both buttons";
  EXPECT_EQ(Count<AdRewardedShowCmd>(), 1);

  // The right sender this time, but incomplete. It pays nothing, yet it ends the pending choice,
  // so the click below is accepted again.
  RewardedResult("final.rv", false);  // not watched to the end
  Frame();
  EXPECT_EQ(PaidCoins(), 0) << "an unwatched ad pays nothing";
  EXPECT_EQ(Screen()->state, FinalStatsScreen::State::Run) << "the screen stays";
  EXPECT_TRUE(Shown(View().rvButton) && Shown(View().coinButton)) << "with both buttons";
  EXPECT_EQ(View().rewardLabel->text, "100") << "and the base reward";

  Click("final.coin");
  Frame();
  EXPECT_EQ(InterstitialSender(), "finalScreen.next") << "the player may choose again instead of being stuck";
  InterstitialResult("finalScreen.next");
  Frame();
  // The total is the plain 100 alone, which also shows that the earlier results added nothing.
  EXPECT_EQ(PaidCoins(), 100) << "and collect the plain reward";
}

}  // namespace
}  // namespace matchtest
