/*
 * Drives the hat shop through taps, advertisement results and whole frames, then reads back the
 * coins, the open and worn hats, the cell looks, the button greys and the badge. The tests share
 * one fixture: BuildLobby sets coins and catalogue size, a frame runs, and OpenShop taps the hat
 * button. Time moves only with frames, so a check right after a tap sees that frame's work, while
 * wearing a hat and redrawing its cell come one frame later. Buy and close taps also need
 * WaitForGuard before them, or the shop drops them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UiGraphic.h"
#include "hats/HatComponents.h"
#include "hats/HatPopup.h"
#include "hats/SkinButton.h"
#include "hats/UIButtonStyle.h"
#include "support/InterfaceTestSupport.h"

namespace {

using Client::PlayerSetHatCmd;
using Client::UIButtonCoin;
using Client::UIHatScreen;

// The look a shop cell shows.
enum class Look { None, Closed, Active, Opened };

const char* Name(Look l) {
  switch (l) {
    case Look::Closed: return "closed";
    case Look::Active: return "active";
    case Look::Opened: return "opened";
    // A cell that shows no state, or several at once, ends up here and makes the comparison of
    // Looks() fail visibly.
    default: return "none";
  }
}

class HatsShopTest : public uitest::InterfaceLevel {
 protected:
  // Shows the start screen with its hat button, as the lobby does, and builds the level.
  void BuildLobby(int hatCount = 5, int coins = 0) {
    money.amount(coins);
    Build(uitest::LevelOptions::WithHatCount(hatCount));
    view().startScreen->gameObject()->SetActive(true);
    // The hat button needs this record in the world besides its widget, and it is added after
    // Build.
    world.Add<Client::UISkinButton>(world.NewEntity());
  }
  // Opens the shop with a real tap on the hat button; the shop opens in that frame.
  void OpenShop() {
    // ASSERT_TRUE in a helper leaves only the helper: if the shop fails to open, the calling test
    // still runs its remaining lines.
    TapFrame("start.skins");
    ASSERT_TRUE(HatPopupObject()->activeSelf()) << "a tap on \"start.skins\" opens the shop in the same frame";
  }
  // Frames until the shop accepts button taps again (0.3 s after opening or the last accepted click).
  void WaitForGuard() { Frames(5); }

  Look CellLook(int id) const {
    const Client::SkinButton* cell = view().hatPopup->GetButton(id);
    const bool closed = cell->closedState->activeSelf();
    const bool active = cell->activeState->activeSelf();
    const bool opened = cell->openedState->activeSelf();
    // The three flags add up as integers, so anything but exactly one visible state gives None.
    // Without this sum a cell with two states on would pass as the first one tested below.
    if (closed + active + opened != 1) return Look::None;
    return closed ? Look::Closed : active ? Look::Active : Look::Opened;
  }
  // Joins one word per cell in id order, with a space after each word, the last one included.
  // Expected strings therefore end in a space: two cells read "opened active ".
  std::string Looks() const {
    std::string out;
    for (int id = 0; id < view().hatPopup->GetButtonsCount(); ++id) out += std::string(Name(CellLook(id))) + " ";
    return out;
  }
  // True when every graphic of the widget's button is drawn grey.
  bool IsGrey(const std::string& widget) const {
    const auto* style = Button(widget)->gameObject()->GetComponent<Client::UIButtonStyle>();
    EXPECT_NE(style, nullptr) << widget << " should carry a button style";
    // A button without a style or without graphics counts as not grey, so an expectation of grey
    // cannot pass on an empty list. One coloured or null graphic is enough to give false as well.
    if (!style || style->graphics.empty()) return false;
    for (const auto& g : style->graphics)
      if (!g || !g->grayscale()) return false;
    return true;
  }
  bool BadgeShown() const {
    // The badge is found by position, as the third child of the hat button. Reordering those
    // children makes this helper look at another object.
    return view().startScreen->skinButton->transform()->GetChild(2)->gameObject()->activeSelf();
  }
  // Hat 0 is open from the start, so a fresh lobby gives 1 and the first purchase gives 2.
  int OpenCount() const { return skins->openHats.Count(); }
  int ShownModels() const {
    int n = 0;
    for (const engine::Transform* hat : player->hatsParent->children()) n += hat->gameObject()->activeSelf();
    return n;
  }
};

TEST_F(HatsShopTest, OpeningShowsThePopupWithItsCellsAndStylesBothBuyButtons) {
  BuildLobby(5, 0);
  Frames(1);
  OpenShop();
  EXPECT_EQ(Count<UIHatScreen>(), 1) << "one shop";
  // First() is read without a check for an empty filter, which is why the count of one shop is
  // tested just before.
  EXPECT_EQ(world.Get<UIHatScreen>(world.Filter<UIHatScreen>().End().First()).state, UIHatScreen::State::Run)
      << "the shop runs from its first frame";
  EXPECT_EQ(Count<UIButtonCoin>(), 2) << "the two buy buttons are styled";
  EXPECT_EQ(Looks(), "active closed closed closed closed ") << "the opening frame draws the cells at once";
  EXPECT_TRUE(IsGrey("hatPopup.buyCoin")) << "with no coins the coin button is grey";
  EXPECT_FALSE(IsGrey("hatPopup.buyAdRv")) << "the ad button does not wait for a ready ad";
}

// Steps through the guard one frame at a time. The ignored close tap at 0.1875 s and the cell tap
// at 0.25 s must not restart it: a restart would block taps until 0.4875 s or 0.55 s, and the
// purchase at 0.375 s would fail.
TEST_F(HatsShopTest, ButtonTapsAreIgnoredForThreeTenthsOfASecondAfterOpeningButCellTapsAreNot) {
  BuildLobby(5, 1000);
  skins->SetHatOpen(3);
  Frames(1);
  OpenShop();
  TapFrame("hatPopup.buyCoin");  // 0.125 s after opening
  EXPECT_EQ(money.amount(), 1000) << "a buy tap right after opening is ignored";
  TapFrame("hatPopup.close");    // 0.1875 s
  EXPECT_TRUE(HatPopupObject()->activeSelf()) << "a close tap right after opening is ignored";
  TapCellFrame(3);               // 0.25 s
  // The tap only asks for the hat; the worn id is checked after one more frame.
  Frames(1);
  EXPECT_EQ(skins->currentHatId, 3) << "a tap on an owned hat's cell is taken at once";
  TapFrame("hatPopup.buyCoin");  // 0.375 s: the guard is over
  EXPECT_EQ(money.amount(), 500) << "after 0.3 s a buy tap is accepted";
}

TEST_F(HatsShopTest, TwoBuyTapsWithinTheGuardBuyOneHat) {
  BuildLobby(5, 1000);
  Frames(1);
  OpenShop();
  WaitForGuard();
  // Click adds a tap without running a frame, so both taps reach the shop together in the next
  // one. The 1000 coins would pay for two hats at 500, which leaves the guard as what stops the
  // second sale.
  Click("hatPopup.buyCoin");
  Click("hatPopup.buyCoin");
  Frames(1);
  EXPECT_EQ(money.amount(), 500) << "two taps in one frame buy one hat";
  EXPECT_EQ(OpenCount(), 2);
  TapFrame("hatPopup.buyCoin");
  EXPECT_EQ(money.amount(), 500) << "a tap 0.0625 s after a purchase is ignored";
  WaitForGuard();
  TapFrame("hatPopup.buyCoin");
  EXPECT_EQ(money.amount(), 0) << "after a further 0.3 s a tap buys another hat";
  EXPECT_EQ(OpenCount(), 3);
}

TEST_F(HatsShopTest, ThePriceDecidesTheCoinButtonsLookAndTheBadge) {
  BuildLobby(5, 499);
  Frames(1);
  OpenShop();
  EXPECT_TRUE(IsGrey("hatPopup.buyCoin")) << "499 coins do not buy a hat";
  EXPECT_FALSE(BadgeShown()) << "nor show the badge";
  money.Add(1);
  // Coins alone change nothing on screen: the button look and the badge follow in the next frame.
  Frames(1);
  EXPECT_FALSE(IsGrey("hatPopup.buyCoin")) << "at exactly 500 the coin button takes its default look";
  EXPECT_TRUE(BadgeShown()) << "and the badge appears";
  WaitForGuard();
  TapFrame("hatPopup.buyCoin");
  EXPECT_EQ(money.amount(), 0) << "a purchase leaves 0 coins";
  EXPECT_TRUE(IsGrey("hatPopup.buyCoin")) << "the coin button turns grey in the purchase frame";
  EXPECT_FALSE(BadgeShown()) << "the badge goes";
}

// Two hats at 1200 coins separate the two reasons for a grey button. After the sale 700 coins
// remain, enough for another hat at 500, so grey can come only from having no closed hat left.
TEST_F(HatsShopTest, BuyingTheLastClosedHatGreysBothButtonsAndHidesTheBadge) {
  BuildLobby(2, 1200);
  Frames(1);
  OpenShop();
  EXPECT_TRUE(BadgeShown()) << "a hat is affordable";
  WaitForGuard();
  TapFrame("hatPopup.buyCoin");
  EXPECT_TRUE(skins->isHatsAllOpen) << "the last closed hat is bought";
  EXPECT_EQ(skins->currentHatId, 0) << "the new hat is put on only in the next frame";
  EXPECT_TRUE(IsGrey("hatPopup.buyCoin")) << "every hat open: the coin button is grey at once";
  EXPECT_TRUE(IsGrey("hatPopup.buyAdRv")) << "and so is the ad button";
  EXPECT_FALSE(BadgeShown()) << "the badge disappears though 700 coins remain";
  Frames(1);
  EXPECT_EQ(skins->currentHatId, 1) << "the bought hat is worn";
  EXPECT_EQ(Looks(), "opened active ") << "the cells show it in the next frame";
  // With the guard over, the unchanged 700 coins show that the sale itself was refused and that
  // the tap was not merely too early.
  WaitForGuard();
  TapFrame("hatPopup.buyCoin");
  EXPECT_EQ(money.amount(), 700) << "with every hat open a buy tap takes no coins";
}

TEST_F(HatsShopTest, WithACatalogueOfOneHatBothBuyButtonsAreGrey) {
  // 5000 coins rule out the price as the reason for grey; hat 0 is owned from the start and is the
  // whole catalogue.
  BuildLobby(1, 5000);
  Frames(1);
  OpenShop();
  EXPECT_TRUE(IsGrey("hatPopup.buyCoin")) << "nothing to buy";
  EXPECT_TRUE(IsGrey("hatPopup.buyAdRv"));
  WaitForGuard();
  TapFrame("hatPopup.buyAdRv");
  EXPECT_EQ(Count<Client::AdRewardedShowCmd>(), 0) << "no ad is requested when every hat is open";
}

TEST_F(HatsShopTest, ACellTapPutsAnOwnedHatOnAndIgnoresAClosedOne) {
  BuildLobby(5, 0);
  skins->SetHatOpen(2);
  Frames(1);
  OpenShop();
  EXPECT_EQ(Looks(), "active closed opened closed closed ");
  TapCellFrame(4);
  // Two frames cover both the request and the redraw, so the unchanged look is a refusal and not a
  // delay.
  Frames(2);
  EXPECT_EQ(skins->currentHatId, 0) << "a tap on a closed hat changes nothing";
  EXPECT_EQ(Looks(), "active closed opened closed closed ");
  TapCellFrame(2);
  EXPECT_EQ(Looks(), "active closed opened closed closed ") << "the cells are redrawn a frame later";
  Frames(1);
  EXPECT_EQ(skins->currentHatId, 2) << "the owned hat is worn";
  EXPECT_EQ(Looks(), "opened closed active closed closed ") << "its cell is marked active";
  EXPECT_TRUE(HatModel(2)->activeSelf()) << "its model is on the runner";
  EXPECT_EQ(ShownModels(), 1) << "and only its model";
}

// Follows a rewarded advertisement from the tap to its result. The sender name ties the two
// together: a result counts for the shop only if it carries the name of the shop's own button and
// says that the advertisement was completed.
TEST_F(HatsShopTest, ACompletedRewardedAdUnlocksAHatAndAnUnfinishedOneDoesNot) {
  BuildLobby(3, 0);
  Frames(1);
  OpenShop();
  WaitForGuard();
  TapFrame("hatPopup.buyAdRv");
  ASSERT_EQ(Count<Client::AdRewardedShowCmd>(), 1) << "the ad button asks for a rewarded ad";
  EXPECT_EQ(world.Get<Client::AdRewardedShowCmd>(world.Filter<Client::AdRewardedShowCmd>().End().First()).senderName,
            "hatPopup.buyAdRv");
  struct Case {
    const char* what;
    std::string sender;
    bool complete;
    // Number of open hats in total after this result, not the gain from it.
    int open;
  };
  const Case cases[] = {
      {"an ad left early", "hatPopup.buyAdRv", false, 1},
      {"another requester's ad", "final.rv", true, 1},
      {"a completed ad", "hatPopup.buyAdRv", true, 2},
      {"a second completed ad", "hatPopup.buyAdRv", true, 3},
      {"a completed ad with every hat open", "hatPopup.buyAdRv", true, 3},
  };
  // The cases run in order on one world and build on each other: with three hats the count goes 1,
  // 1, 2, 3 and stays at 3. Reordering the rows changes the expected numbers.
  for (const Case& c : cases) {
    RewardedResult(c.sender, c.complete);
    Frames(2);
    EXPECT_EQ(OpenCount(), c.open) << c.what;
  }
  EXPECT_EQ(money.amount(), 0) << "hats from ads cost nothing";
}

// The ad plays over the game: a player who closes the shop meanwhile still earned the hat.
TEST_F(HatsShopTest, AHatEarnedByAnAdIsGrantedAfterTheShopWasClosed) {
  BuildLobby(4, 0);
  Frames(1);
  OpenShop();
  WaitForGuard();
  TapFrame("hatPopup.buyAdRv");
  // The accepted tap on the ad button starts the guard again, so the close tap needs a wait of its
  // own.
  WaitForGuard();
  TapFrame("hatPopup.close");
  ASSERT_EQ(Count<UIHatScreen>(), 0) << "the shop is closed while the ad plays";
  RewardedResult("hatPopup.buyAdRv", true);
  Frames(2);
  EXPECT_EQ(OpenCount(), 2) << "the completed ad unlocks a hat without the shop";
  // Which closed hat is unlocked is left to chance, so the id is read from the list. Hat 0 holds
  // place 0 and the new hat is appended at place 1.
  const int unlocked = skins->openHats[1];
  EXPECT_EQ(skins->currentHatId, unlocked) << "and the new hat is put on, as in the shop";
  EXPECT_TRUE(HatModel(unlocked)->activeSelf());
  RewardedResult("hatPopup.buyAdRv", false);
  RewardedResult("final.rv", true);
  Frames(2);
  EXPECT_EQ(OpenCount(), 2) << "an unfinished ad or another requester's grants nothing";
}

TEST_F(HatsShopTest, ClosingHidesThePopupAndEndsTheShopAndItsButtons) {
  // 600 coins keep the coin button out of grey before closing, which gives the check on its last
  // look something to keep.
  BuildLobby(5, 600);
  Frames(1);
  OpenShop();
  WaitForGuard();
  TapFrame("hatPopup.close");
  EXPECT_FALSE(HatPopupObject()->activeSelf()) << "the popup is hidden";
  EXPECT_EQ(Count<UIHatScreen>(), 0) << "the shop's entity is gone";
  EXPECT_EQ(Count<UIButtonCoin>(), 0) << "so are the buttons' records";
  EXPECT_FALSE(IsGrey("hatPopup.buyCoin")) << "the buttons keep their last look";
  // Shows the start screen as BuildLobby does, since OpenShop taps the hat button.
  view().startScreen->gameObject()->SetActive(true);
  OpenShop();
  EXPECT_EQ(Count<UIHatScreen>(), 1) << "the shop opens again";
}

// Two shops share one popup, one purse and one hat list, so a tap or an advertisement result
// handled once per shop would count twice. That would leave 1000 coins instead of 1500, and four
// open hats instead of three.
TEST_F(HatsShopTest, TwoShopsOpenedInOneFrameSellOneHatPerTapAndCloseTogether) {
  BuildLobby(5, 2000);
  Frames(1);
  Click("start.skins");
  Click("start.skins");
  Frames(1);
  ASSERT_EQ(Count<UIHatScreen>(), 2) << "each click is routed: two shops";
  WaitForGuard();
  TapFrame("hatPopup.buyCoin");
  EXPECT_EQ(money.amount(), 1500) << "one tap buys one hat, however many shops are open";
  // No tap on the ad button comes first: the result alone, with the right sender name, grants the
  // hat.
  RewardedResult("hatPopup.buyAdRv", true);
  Frames(1);
  EXPECT_EQ(OpenCount(), 3) << "one completed ad unlocks one hat";
  WaitForGuard();
  TapFrame("hatPopup.close");
  EXPECT_EQ(Count<UIHatScreen>(), 0) << "one close tap closes every shop";
  EXPECT_FALSE(HatPopupObject()->activeSelf());
}

TEST_F(HatsShopTest, ACatalogueLongerThanTheCellsRefreshesOnlyTheCellsPresent) {
  BuildLobby(3, 0);
  hats.hats.push_back({false, "extra", "hat_extra", "cap #000000"});  // a fourth hat without a cell
  // Opens the hat that has no cell: ids run from 0 to 3, cells from 0 to 2. A refresh that walked
  // the open hats without checking the number of cells would reach past the last cell.
  skins->SetHatOpen(3);
  Frames(1);
  OpenShop();
  EXPECT_EQ(Looks(), "active closed closed ") << "the three cells are drawn and nothing else is touched";
}

// Sends requests straight to the world with no shop open, so the rule holds for any sender. Hat 1
// is closed, -1 and 99 lie outside the catalogue of four, and hat 2 is owned. Letting -1 through
// would matter most, as it is also the value for no hat worn.
TEST_F(HatsShopTest, ARequestForAClosedHatIsDropped) {
  struct Case {
    int id;
    int worn;
  };
  const Case cases[] = {{1, 0}, {-1, 0}, {99, 0}, {2, 2}};
  BuildLobby(4, 0);
  skins->SetHatOpen(2);
  for (const Case& c : cases) {
    world.Add<PlayerSetHatCmd>(world.NewEntity()).id = c.id;
    Frames(1);
    EXPECT_EQ(skins->currentHatId, c.worn) << "request for hat " << c.id;
    EXPECT_EQ(Count<PlayerSetHatCmd>(), 0) << "the request is consumed either way";
  }
  EXPECT_TRUE(HatModel(2)->activeSelf()) << "the owned hat's model is shown";
  EXPECT_EQ(ShownModels(), 1);
}

TEST_F(HatsShopTest, ARewardedAdButtonIsGreyWhileNoAdIsReady) {
  BuildLobby(3, 0);
  // A styled button that waits for a ready rewarded ad; this level has no ad service.
  auto& button = world.Add<UIButtonCoin>(world.NewEntity());
  button.gameObject = Button("final.rv")->gameObject();
  // This flag makes the look depend on a ready advertisement. The shop's own ad button stays
  // coloured in the same level, as the first test shows.
  button.isRewardedAdHandle = true;
  Frames(1);
  EXPECT_TRUE(IsGrey("final.rv")) << "no ad is ready without an ad service";
  EXPECT_EQ(button.state, UIButtonCoin::State::Passive);
}

}  // namespace
