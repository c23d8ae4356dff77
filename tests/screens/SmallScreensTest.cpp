/*
 * Checks the smaller interface systems one at a time over a world made by the shared
 * InterfaceLevel fixture: click routing, the settings popup with its vibration switch, the drag
 * hint and the runner counter. A test calls Build, adds the records that a system reacts to, sends
 * named clicks, real taps or a scripted joystick direction, and runs frames. Results are read back
 * as record counts in the world and as the state of the canvas widgets. Haptics and the joystick
 * are process-wide, so tests set them to a known value where it matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UiLabel.h"
#include "hats/HatComponents.h"
#include "support/InterfaceTestSupport.h"

namespace {

using Client::UI_DragToMovePopup;
using Client::UISettingsPopup;

// ---- routing ---------------------------------------------------------------------------

class ScreensRouterTest : public uitest::InterfaceLevel {};

// All clicks of a case arrive before a single frame, so repeats have to be routed one by one: two
// "start.skins" give two shop records. Names that concern neither the shop nor the debugger must
// add nothing, as in the fourth case, where four clicks give one of each.
TEST_F(ScreensRouterTest, EachStartScreenClickIsRoutedOnce) {
  struct Case {
    std::vector<std::string> clicks;
    int shops;
    int debuggerTaps;
  };
  const Case cases[] = {
      {{"start.skins"}, 1, 0},
      {{"start.showAdDebug"}, 0, 1},
      {{"start.skins", "start.skins"}, 2, 0},
      {{"start.showAdDebug", "start.start", "final.coin", "start.skins"}, 1, 1},
      {{"start.start", "settings"}, 0, 0},
  };
  Build();
  for (const Case& c : cases) {
    for (const auto& name : c.clicks) Click(name);
    Frames(1);
    std::string what;
    for (const auto& name : c.clicks) what += name + " ";
    EXPECT_EQ(Count<Client::UIHatScreen>(), c.shops) << what << ": hat shops opened";
    EXPECT_EQ(Count<Client::AdDebuggerShowCmd>(), c.debuggerTaps) << what << ": debugger taps counted";
    // No new clicks arrive before this frame, so a higher count would mean that old clicks were
    // read twice.
    Frames(1);
    EXPECT_EQ(Count<Client::UIHatScreen>(), c.shops) << what << ": a click is routed in one frame only";
    // The world is built once for all cases, so the records must go before the next one. Left in
    // place, the two shops of the third case would turn the fourth case's count from 1 into 3.
    for (const uitest::Entity e : world.Filter<Client::UIHatScreen>().End()) world.DelEntity(e);
    for (const uitest::Entity e : world.Filter<Client::AdDebuggerShowCmd>().End()) world.DelEntity(e);
  }
}

TEST_F(ScreensRouterTest, ARealTapOnTheHatButtonOpensTheShop) {
  Build();
  // TapFrame aims at a button on screen, so the start screen has to be active first.
  view().startScreen->gameObject()->SetActive(true);
  TapFrame("start.skins");
  EXPECT_EQ(Count<Client::UIHatScreen>(), 1) << "the tap reaches the world as a click named \"start.skins\"";
  EXPECT_TRUE(canvas.hatPopup->activeSelf()) << "and the shop opens in that frame";
}

// ---- settings and vibration ------------------------------------------------------------

class ScreensSettingsTest : public uitest::InterfaceLevel {
 protected:
  // The setting goes in before Build, because the systems pass it to the haptics while they
  // initialise. The popup's record is added after Build, and the tests reach it through Popup().
  void BuildLobby(bool vibro) {
    stats.isVibroActive = vibro;
    Build();
    view().startScreen->gameObject()->SetActive(true);
    popup = world.NewEntity();
    world.Add<UISettingsPopup>(popup);
  }
  UISettingsPopup& Popup() { return world.Get<UISettingsPopup>(popup); }
  bool Shown() const { return view().settingsPopup->gameObject()->activeSelf(); }
  // "on", "off", or what else the two looks show.
  std::string Switch() const {
    const bool on = view().settingsPopup->vibroActive->activeSelf();
    const bool off = view().settingsPopup->vibroDisabled->activeSelf();
    return on && !off ? "on" : off && !on ? "off" : on ? "both" : "none";
  }

  uitest::Entity popup = engine::ecs::kNoEntity;
};

TEST_F(ScreensSettingsTest, TheHapticsSwitchFollowsTheSavedSettingFromTheStart) {
  for (const bool vibro : {true, false}) {
    // Starts the haptics at the opposite value, so the match below can only come from the systems'
    // initialisation.
    engine::Haptics::SetEnabled(!vibro);
    stats.isVibroActive = vibro;
    // Ends the previous round's systems before building new ones. In the first round it runs
    // before this test has built anything.
    systems.Destroy();
    Build();
    EXPECT_EQ(engine::Haptics::IsEnabled(), vibro) << "set when the level's systems initialise, before any frame";
  }
}

// Both looks are switched on beforehand, a state that drawing the switch never leaves. As long as
// Switch() answers "both", nothing has been drawn; "on" or "off" proves that the saved setting was
// written.
TEST_F(ScreensSettingsTest, TheFirstOpeningDrawsTheSwitchInTheFollowingFrame) {
  for (const bool vibro : {true, false}) {
    systems.Destroy();
    BuildLobby(vibro);
    view().settingsPopup->vibroActive->SetActive(true);  // whatever the looks showed before
    view().settingsPopup->vibroDisabled->SetActive(true);
    TapFrame("settings");
    EXPECT_TRUE(Shown()) << "\"settings\" opens the popup";
    EXPECT_TRUE(Popup().isShow);
    EXPECT_EQ(Switch(), "both") << "the switch is not drawn in the opening frame";
    Frames(1);
    EXPECT_EQ(Switch(), vibro ? "on" : "off") << "the frame after opening draws the saved setting";
    EXPECT_TRUE(Shown()) << "the opening tap does not close it again";
  }
}

TEST_F(ScreensSettingsTest, TheVibroSwitchFlipsTheSettingAndTheHapticsAtOnce) {
  BuildLobby(true);
  TapFrame("settings");
  Frames(1);
  TapFrame("settings.vibro");
  EXPECT_FALSE(stats.isVibroActive) << "a tap switches vibration off";
  EXPECT_FALSE(engine::Haptics::IsEnabled()) << "the haptics follow at once";
  EXPECT_EQ(Switch(), "off");
  // Called directly, not through the interface: the count must stay at zero because the haptics
  // themselves drop the tap while disabled.
  engine::Haptics::LightTap();
  EXPECT_EQ(engine::Haptics::LightTapCount(), 0) << "a tap while vibration is off does nothing";
  TapFrame("settings.vibro");
  EXPECT_TRUE(stats.isVibroActive) << "a second tap switches it on again";
  EXPECT_TRUE(engine::Haptics::IsEnabled());
  EXPECT_EQ(Switch(), "on");
}

// The setting goes from true to false and back within one frame, so its value alone cannot show
// that the taps were handled. With the "on" look spoiled, Switch() would answer "none" if the
// redraw were left out.
TEST_F(ScreensSettingsTest, TwoVibroTapsInOneFrameKeepTheSettingButRedrawTheSwitch) {
  BuildLobby(true);
  TapFrame("settings");
  Frames(1);
  view().settingsPopup->vibroActive->SetActive(false);  // spoil the look to see the redraw
  Click("settings.vibro");
  Click("settings.vibro");
  Frames(1);
  EXPECT_TRUE(stats.isVibroActive) << "two flips cancel out";
  EXPECT_EQ(Switch(), "on") << "but the switch is drawn again";
}

// The switch is tried in both closed states, before the first opening and after a closing. Click
// sends the name without needing a visible button, which a real tap could not do here.
TEST_F(ScreensSettingsTest, TheSameNameClosesThePopupAndTheSwitchIsDeadWhileClosed) {
  BuildLobby(true);
  Click("settings.vibro");
  Frames(1);
  EXPECT_TRUE(stats.isVibroActive) << "the switch is not read while the popup is closed";
  TapFrame("settings");
  Frames(1);
  TapFrame("settings");  // the popup's own close button carries the same name
  EXPECT_FALSE(Shown()) << "\"settings\" closes the open popup";
  EXPECT_FALSE(Popup().isShow);
  Click("settings.vibro");
  Frames(1);
  EXPECT_TRUE(stats.isVibroActive) << "nor after closing";
}

// ---- the drag hint ---------------------------------------------------------------------

class ScreensDragHintTest : public uitest::InterfaceLevel {
 protected:
  bool HintShown() const { return view().dragToMovePopup->activeSelf(); }
};

// Brackets the limit between squared lengths of 0.0484, which keeps the hint, and 0.0512, which
// hides it. The diagonal case shows that the length counts and not the single axes: 0.16 on each
// axis is less than 0.22, yet 0.16 * 0.16 * 2 = 0.0512 is enough.
TEST_F(ScreensDragHintTest, TheHintShowsOnItsFirstFrameAndGoesOnClearMovement) {
  struct Case {
    glm::vec2 direction;
    bool hides;
  };
  const Case cases[] = {
      {{0.2f, 0}, false},     // squared length 0.04
      {{0, -0.22f}, false},   // 0.0484
      {{0.3f, 0}, true},      // 0.09
      {{0.16f, 0.16f}, true},  // 0.0512
      {{-1, 0}, true},
  };
  Build();
  for (const Case& c : cases) {
    // The joystick keeps its direction between cases; without this the last case's movement could
    // hide the new hint at once.
    engine::Joystick::Main().SetScriptedDirection(glm::vec2(0));
    const uitest::Entity e = world.NewEntity();
    world.Add<UI_DragToMovePopup>(e);
    Frames(1);
    EXPECT_TRUE(HintShown()) << "the hint shows on its first frame";
    engine::Joystick::Main().SetScriptedDirection(c.direction);
    Frames(2);
    EXPECT_EQ(!HintShown(), c.hides) << "direction (" << c.direction.x << ", " << c.direction.y << ")";
    EXPECT_EQ(Count<UI_DragToMovePopup>(), c.hides ? 0 : 1) << "the record goes with the hint";
    // A hidden hint has already taken its record along, so only a surviving one is left to delete.
    if (!c.hides) world.DelEntity(e);
    // Hides the widget by hand, so that the next case's first check cannot pass on a hint left
    // over from this one.
    view().dragToMovePopup->SetActive(false);
  }
}

// One frame of full movement is enough to end the hint. The idle frames that follow would bring it
// back if showing it depended on the joystick alone.
TEST_F(ScreensDragHintTest, AHintThatWentNeverComesBackInTheMatch) {
  Build();
  world.Add<UI_DragToMovePopup>(world.NewEntity());
  Frames(1);
  engine::Joystick::Main().SetScriptedDirection(glm::vec2(0, 1));
  Frames(1);
  engine::Joystick::Main().SetScriptedDirection(glm::vec2(0));
  Frames(5);
  EXPECT_FALSE(HintShown()) << "stopping again does not bring the hint back";
}

// ---- the runner counter ----------------------------------------------------------------

class ScreensCounterTest : public uitest::InterfaceLevel {
 protected:
  // The first runner is also the player, and all of them are characters, so n includes the player.
  // It must be at least 1, since front() of an empty vector is undefined.
  std::vector<uitest::Entity> AddRunners(int n) {
    std::vector<uitest::Entity> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(world.NewEntity());
      world.Add<Client::Character>(out.back());
    }
    world.Add<Client::Player>(out.front());
    return out;
  }
  const std::string& Label() const { return view().playerCounterPopup->label->text; }
};

TEST_F(ScreensCounterTest, TheCounterShowsTheLiveRunnersWhileItIsShown) {
  Build();
  const auto runners = AddRunners(5);
  // A marker text that the counter would never write, so any write to the hidden label shows.
  view().playerCounterPopup->label->text = "untouched";
  Frames(1);
  EXPECT_EQ(Label(), "untouched") << "a hidden counter is not written";
  view().playerCounterPopup->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(Label(), "5") << "four opponents and the player";
  // The flagged runner stays in the world as a character; the flag alone takes it out of the
  // count. So 5 becomes 4, and then 3 once the player is flagged.
  world.Add<Client::DieFlag>(runners[3]);
  Frames(1);
  EXPECT_EQ(Label(), "4") << "an eliminated runner no longer counts";
  world.Add<Client::DieFlag>(runners[0]);
  Frames(1);
  EXPECT_EQ(Label(), "3") << "the player counts like any runner";
}

}  // namespace
