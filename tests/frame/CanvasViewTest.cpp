/*
 * Checks which objects the canvas view hides and what it writes into its coin labels, on a scene
 * built by hand and without running a frame. The fixture puts the view on a root object, creates
 * one child for each screen and popup, and wires the children into the view's fields. Tests then
 * call the view directly and read back activeSelf or the label text. Some tests look children up
 * by name, so their lists must match the names given in SetUp.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "frame/CanvasView.h"
#include "support/GameServicesSupport.h"

using engine::GameObject;

namespace {

class FrameCanvasViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProcessState();
    root = GameObject::Create("canvas");
    view = root->AddComponent<Client::CanvasView>();
    view->startScreen = Screen<Client::LobbyScreen>("start");
    view->waitOtherPlayersScreen = Screen<Client::WaitOtherPlayerScreen>("wait");
    view->gameScreen = Screen<Client::GameScreen>("game");
    view->failScreen = GameObject::Create("fail", root->transform());
    view->winScreen = GameObject::Create("win", root->transform());
    view->finalStatsScreen = Screen<Client::View::FinalStatsScreen>("final");
    view->tutorialScreen = GameObject::Create("tutorial", root->transform());
    view->settingsPopup = Screen<Client::SettingsPopup>("settings");
    view->playerCounterPopup = Screen<Client::PopupPlayerCounter>("counter");
    view->floodPopup = GameObject::Create("flood", root->transform());
    view->dragToMovePopup = GameObject::Create("drag", root->transform());
  }
  void TearDown() override { testsupport::ResetProcessState(); }

  // Returns the component rather than the object, so the result fits the view's typed fields;
  // fields that hold a plain GameObject are filled from Create directly. The root must exist
  // before the first call, because each child is parented to it.
  template <class T>
  T* Screen(const char* name) {
    return GameObject::Create(name, root->transform())->AddComponent<T>();
  }

  // Both point into the scene and are not deleted here. gtest builds a new fixture object for each
  // test, so SetUp fills them afresh.
  GameObject* root = nullptr;
  Client::CanvasView* view = nullptr;
};

TEST_F(FrameCanvasViewTest, DisableAllScreensHidesTheSixScreensOnly) {
  view->DisableAllScreens();
  // The two lists together name the eleven children made in SetUp, six hidden and five kept. A
  // screen added there is checked here once its name is in one of them.
  for (const char* hidden : {"start", "wait", "game", "fail", "win", "final"})
    EXPECT_FALSE(root->transform()->Find(hidden)->gameObject()->activeSelf()) << hidden << " should be hidden";
  for (const char* kept : {"tutorial", "settings", "counter", "flood", "drag"})
    EXPECT_TRUE(root->transform()->Find(kept)->gameObject()->activeSelf()) << kept << " should stay visible";
}

TEST_F(FrameCanvasViewTest, DisablePopupsHidesFloodAndDragHintOnly) {
  view->DisablePopups();
  EXPECT_FALSE(view->floodPopup->activeSelf());
  EXPECT_FALSE(view->dragToMovePopup->activeSelf());
  EXPECT_TRUE(view->settingsPopup->gameObject()->activeSelf()) << "no other popup is touched";
  EXPECT_TRUE(view->playerCounterPopup->gameObject()->activeSelf()) << "no other popup is touched";
}

TEST_F(FrameCanvasViewTest, ScreenStateHelpersHideBothStates) {
  auto* wait = view->waitOtherPlayersScreen;
  // SetUp leaves the state objects out, so the test supplies them. New objects start active, as
  // the kept screens in the first test show, so a false flag comes from the helper.
  wait->state1 = GameObject::Create("s1", wait->transform());
  wait->state2 = GameObject::Create("s2", wait->transform());
  wait->DisableAllStates();
  EXPECT_FALSE(wait->state1->activeSelf());
  EXPECT_FALSE(wait->state2->activeSelf());
  auto* settings = view->settingsPopup;
  settings->vibroActive = GameObject::Create("on", settings->transform());
  settings->vibroDisabled = GameObject::Create("off", settings->transform());
  settings->DisableVibroStates();
  EXPECT_FALSE(settings->vibroActive->activeSelf());
  EXPECT_FALSE(settings->vibroDisabled->activeSelf());
}

}  // namespace

#include "engine/ui/UiLabel.h"

namespace {

TEST_F(FrameCanvasViewTest, SetCoinValueWritesEveryLabelInDecimal) {
  view->SetCoinValue(5);  // no labels: nothing happens
  for (int i = 0; i < 3; ++i)
    view->coinLabels.push_back(GameObject::Create("coins", root->transform())->AddComponent<engine::UiLabel>());
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"}, {1234567, "1234567"}, {-45, "-45"}};
  // The same three labels are written in turn, so each value must replace the previous text and
  // not be added to it.
  for (const auto& c : cases) {
    view->SetCoinValue(c.value);
    for (auto* label : view->coinLabels) EXPECT_EQ(label->text, c.text) << "no grouping, a minus sign when negative";
  }
}

}  // namespace
