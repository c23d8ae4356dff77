/*
 * Builds the level canvas once per test inside a scene of its own and checks the structure that
 * other code relies on. SetUp registers a "Ui" scene whose builder calls BuildLevelCanvas and
 * stores the result in canvas_; the tests then walk that result. They cover widget names and their
 * counts, the hidden start state of the screens and popups, and the references and child positions
 * that the views use.
 */
#include <gtest/gtest.h>

#include <map>

#include "content/CanvasBuilder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCell.h"
#include "engine/ui/UiLabel.h"
#include "frame/CanvasView.h"
#include "hats/HatConfig.h"
#include "wallet/CoinMoverView.h"
#include "support/GameServicesSupport.h"

namespace Client {
namespace {

// The scene builder captures `this` and fills canvas_ while the scene loads, so the builder must
// not run after the fixture is gone. Process state is reset before and after each test because the
// SceneManager is shared by the whole process.
class ContentCanvasTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
    // The hats must be in place before the scene loads, since the builder hands hats_ to
    // BuildLevelCanvas at that moment. The shop test expects one cell for each of these ten.
    hats_.hats.resize(10);
    engine::SceneManager::Get().Register("Ui", [this](engine::Scene&) { canvas_ = BuildLevelCanvas(&hats_); });
    // A fatal failure in SetUp makes gtest skip the test body, so the tests do not run on an empty
    // canvas_.
    ASSERT_TRUE(engine::SceneManager::Get().LoadSceneNow("Ui"));
  }
  void TearDown() override { testsupport::ResetProcessState(); }

  HatConfig hats_;
  LevelCanvas canvas_;
};

TEST_F(ContentCanvasTest, EveryWidgetTheSystemsListenToExistsOnce) {
  std::map<std::string, int> buttons;
  // The screens and popups start hidden, so the search has to reach inactive objects as well. A
  // name that was not found reads as 0 from the map and fails its count.
  for (auto* b : canvas_.root->GetComponentsInChildren<engine::UiButton>(true)) ++buttons[b->widgetName()];
  for (const char* name : {"start.start", "start.skins", "start.showAdDebug", "settings.vibro", "final.coin", "final.rv",
                           "hatPopup.buyCoin", "hatPopup.buyAdRv", "hatPopup.close"})
    EXPECT_EQ(buttons[name], 1) << "one button named \"" << name << "\"";
  EXPECT_EQ(buttons["settings"], 3)
      << "\"settings\" opens the popup from the start screen and the pause menu, and closes it from inside";
  for (const char* name : {"game.pause", "pause.resume", "pause.restart", "pause.quit"})
    EXPECT_EQ(buttons[name], 1) << "one button named \"" << name << "\"";
  int cells = 0;
  // Adds 1 for a cell with the shop's widget name and 0 for others, so cells used elsewhere on the
  // canvas do not disturb the count.
  for (auto* c : canvas_.root->GetComponentsInChildren<engine::UiCell>(true)) cells += c->widgetName == "hatPopup.cell";
  EXPECT_EQ(cells, 10) << "one shop cell per hat";
  // The position among the children, the cell's index and the hat id have to agree; reordering the
  // cells would make a tap pick another hat.
  for (int id = 0; id < canvas_.hatCells->childCount(); ++id)
    EXPECT_EQ(canvas_.hatCells->GetChild(id)->gameObject()->GetComponent<engine::UiCell>()->index(), id)
        << "a cell's index is its hat id";
}

TEST_F(ContentCanvasTest, TheCanvasViewHoldsEveryScreenAndPopupHidden) {
  CanvasView* v = canvas_.canvasView;
  ASSERT_NE(v, nullptr);
  ASSERT_NE(canvas_.emitter, nullptr) << "taps reach the level world through the canvas's emitter";
  // A view that was not built becomes a null entry instead of being dereferenced, so the loop
  // below can report it by name.
  const std::pair<const char*, engine::GameObject*> parts[] = {
      {"startScreen", v->startScreen ? v->startScreen->gameObject() : nullptr},
      {"waitOtherPlayersScreen", v->waitOtherPlayersScreen ? v->waitOtherPlayersScreen->gameObject() : nullptr},
      {"gameScreen", v->gameScreen ? v->gameScreen->gameObject() : nullptr},
      {"failScreen", v->failScreen},
      {"winScreen", v->winScreen},
      {"finalStatsScreen", v->finalStatsScreen ? v->finalStatsScreen->gameObject() : nullptr},
      {"tutorialScreen", v->tutorialScreen},
      {"settingsPopup", v->settingsPopup ? v->settingsPopup->gameObject() : nullptr},
      {"playerCounterPopup", v->playerCounterPopup ? v->playerCounterPopup->gameObject() : nullptr},
      {"floodPopup", v->floodPopup},
      {"dragToMovePopup", v->dragToMovePopup},
      {"goLabel", v->goLabel ? v->goLabel->gameObject() : nullptr},
      {"hat shop", canvas_.hatPopup},
  };
  for (const auto& [name, object] : parts) {
    ASSERT_NE(object, nullptr) << name << " should be built";
    // activeSelf looks at the object's own flag, so a part that is hidden only through its parent
    // fails here.
    EXPECT_FALSE(object->activeSelf()) << name << " starts hidden; the match flow shows it";
  }
  EXPECT_FALSE(v->coinLabels.empty()) << "at least one label shows the balance";
}

TEST_F(ContentCanvasTest, ScreenPartsAreWiredAsTheirViewsExpect) {
  CanvasView* v = canvas_.canvasView;
  ASSERT_NE(v->startScreen->skinButton, nullptr);
  // Child 2 is read next, which needs at least three children; ASSERT stops the test before an
  // index out of range.
  ASSERT_GE(v->startScreen->skinButton->transform()->childCount(), 3);
  EXPECT_EQ(v->startScreen->skinButton->transform()->GetChild(2)->gameObject()->name, "start.skins.badge")
      << "child 2 of the hat button is its badge";
  EXPECT_NE(v->waitOtherPlayersScreen->state1, nullptr);
  EXPECT_NE(v->waitOtherPlayersScreen->state2, nullptr);
  EXPECT_NE(v->settingsPopup->vibroActive, nullptr);
  EXPECT_NE(v->settingsPopup->vibroDisabled, nullptr);
  EXPECT_NE(v->playerCounterPopup->label, nullptr);
  const auto* stats = v->finalStatsScreen;
  // The fields have different pointer types; the cast to const void* lets them share one list.
  for (const void* p : {static_cast<const void*>(stats->winState), static_cast<const void*>(stats->failState),
                        static_cast<const void*>(stats->placeLabel), static_cast<const void*>(stats->rewardLabel),
                        static_cast<const void*>(stats->rvButtonMultiplierLabel), static_cast<const void*>(stats->rvButtonLabel),
                        static_cast<const void*>(stats->coinButtonLabel), static_cast<const void*>(stats->coinImage)})
    EXPECT_NE(p, nullptr) << "every field of the results screen is set";
  EXPECT_EQ(stats->rvButton->widgetName(), "final.rv");
  EXPECT_EQ(stats->coinButton->widgetName(), "final.coin");
  ASSERT_NE(canvas_.levelGroupCells, nullptr);
  ASSERT_EQ(canvas_.levelGroupCells->childCount(), 9) << "nine progress cells";
  for (engine::Transform* cell : canvas_.levelGroupCells->children())
    EXPECT_EQ(cell->childCount(), 2) << "each cell has its reached and its ahead look";
  ASSERT_NE(canvas_.coinMoverView, nullptr);
  EXPECT_EQ(canvas_.coinMoverView->prefabs.size(), 1u) << "one coin look, id 0";
  EXPECT_EQ(canvas_.coinMoverView->targetPositions.size(), 1u) << "one destination, id 0";
  // The template's own flag is on while an ancestor is off. A copy placed under an active parent
  // therefore shows at once, without being switched on.
  EXPECT_FALSE(canvas_.coinMoverView->prefabs[0]->gameObject()->activeInHierarchy())
      << "the coin template waits out of sight";
  EXPECT_TRUE(canvas_.coinMoverView->prefabs[0]->gameObject()->activeSelf()) << "so that its copies are active";
}

}  // namespace
}  // namespace Client
