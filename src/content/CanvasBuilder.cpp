#include "content/CanvasBuilder.h"

#include <string>

#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "content/HatPictures.h"
#include "content/IconPictures.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EcsUiEmitter.h"
#include "engine/ui/UiBackAction.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCell.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "frame/CanvasView.h"
#include "hats/HatConfig.h"
#include "hats/HatPopup.h"
#include "hats/SkinButton.h"
#include "hats/UIButtonStyle.h"
#include "kestrum/Disabler.h"
#include "levels/LevelGroupPopup.h"
#include "replay/ReplaySaving.h"
#include "wallet/CoinMoverView.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::Transform;
using glm::vec2;
using glm::vec4;

// Anchors of a parent's rectangle (y runs down).
constexpr vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0}, kLeft{0, 0.5f}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 1};

// The canvas scales with the window's shorter side, which always spans 1080 units: every
// screen keeps its parts inside 1080 units from its anchors, and a popup inside a
// 1080 x 1080 square, so nothing is cut off from portrait to 21:9.
constexpr float kShortSide = 1080;

const vec4 kWhite{1, 1, 1, 1};
const vec4 kShade{0, 0, 0, 0.55f};
const vec4 kPanel{0.13f, 0.18f, 0.3f, 0.94f};
const vec4 kGreen = engine::Rgb255(76, 185, 68);
const vec4 kBlue = engine::Rgb255(45, 108, 223);
const vec4 kGold = engine::Rgb255(245, 197, 24);
const vec4 kRed = engine::Rgb255(226, 69, 60);
const vec4 kGrey = engine::Rgb255(120, 130, 150);

GameObject* Screen(const std::string& name, Transform* parent) {
  GameObject* s = engine::CreateUiElement(name, parent);
  s->SetActive(false);
  return s;
}

// A popup: a shade over the whole canvas with a panel in its middle.
GameObject* Popup(const std::string& name, Transform* parent, vec2 panelSize, GameObject** panel) {
  GameObject* popup = Screen(name, parent);
  engine::AddUiImage(popup, kShade);
  *panel = engine::CreateUiElement(name + ".panel", popup->transform(), kCentre, panelSize);
  engine::AddUiImage(*panel, kPanel, 40);
  return popup;
}

engine::UiLabel* Label(const std::string& name, Transform* parent, vec2 anchor, vec2 size, vec2 position,
                       const std::string& text, float fontSize, vec4 color = kWhite) {
  return engine::CreateUiLabel(name, parent, anchor, size, position, text, fontSize, color);
}

engine::UiImage* Image(const std::string& name, Transform* parent, vec2 anchor, vec2 size, vec2 position, vec4 color,
                       float corner = 0) {
  GameObject* o = engine::CreateUiElement(name, parent, anchor, size, position);
  auto* image = engine::AddUiImage(o, color, corner);
  image->raycastTarget = false;
  return image;
}

engine::UiButton* Button(const std::string& widget, Transform* parent, vec2 anchor, vec2 size, vec2 position,
                         vec4 color, const std::string& text, float fontSize = 56) {
  return engine::CreateUiButton(widget, parent, anchor, size, position, color, text, fontSize);
}

// An image showing a registered sprite (white tint: its own colours).
engine::UiImage* Picture(const std::string& name, Transform* parent, vec2 anchor, vec2 size, vec2 position,
                         const std::string& sprite, vec4 tint = kWhite) {
  engine::UiImage* image = Image(name, parent, anchor, size, position, tint);
  image->spriteId = engine::SpriteRegistry::Find(sprite);
  return image;
}

// Back (Escape, a gamepad's B) on `shown` taps `button`.
void OnBack(GameObject* shown, engine::UiButton* button) {
  shown->AddComponent<engine::UiBackAction>()->button = button->gameObject();
}

// The coin counter: an icon and the balance.
engine::UiLabel* CoinCounter(Transform* parent, const std::string& name, vec2 anchor, vec2 position, Transform** icon) {
  GameObject* box = engine::CreateUiElement(name, parent, anchor, {300, 90}, position);
  engine::AddUiImage(box, kShade, 45)->raycastTarget = false;
  engine::UiImage* coin = Picture(name + ".icon", box->transform(), {0, 0.5f}, {68, 68}, {50, 0}, "icon_coin");
  if (coin->spriteId < 0) coin->color = kGold;
  coin->cornerRadius = 34;
  if (icon) *icon = coin->transform();
  auto* label = Label(name + ".value", box->transform(), {0.5f, 0.5f}, {180, 80}, {30, 0}, "0", 52);
  label->align = engine::TextAlign::Right;
  return label;
}

// A dark pill with an icon on its left and a number beside it (the race's counters).
engine::UiLabel* Badge(const std::string& name, Transform* parent, vec2 size, const std::string& icon, GameObject** out) {
  GameObject* box = engine::CreateUiElement(name, parent, kTopLeft, size, {0, 0});
  engine::AddUiImage(box, vec4(0.05f, 0.08f, 0.16f, 0.8f), size.y * 0.5f)->raycastTarget = false;
  Picture(name + ".icon", box->transform(), kLeft, {size.y * 0.7f, size.y * 0.7f}, {size.y * 0.55f, 0}, icon);
  auto* label = Label(name + ".value", box->transform(), kLeft, {size.x - size.y, size.y}, {size.y + (size.x - size.y) * 0.5f - 8, 0},
                      "0", size.y * 0.62f);
  label->outlineColor = vec4(0, 0, 0, 0.6f);
  box->SetActive(false);
  *out = box;
  return label;
}

class CanvasParts {
 public:
  explicit CanvasParts(const HatConfig* hats) : hats_(hats) {}

  LevelCanvas Build() {
    IconPictures::Register();
    if (hats_) HatPictures::RegisterTiles(*hats_);
    out_.root = engine::CreateUiCanvas("Canvas");
    auto* canvas = out_.root->GetComponent<engine::Canvas>();
    canvas->scaleMode = engine::Canvas::ScaleMode::ShorterSide;
    canvas->referenceResolution = {kShortSide, kShortSide * 16 / 9};
    out_.emitter = out_.root->GetComponent<engine::EcsUiEmitter>();
    view_ = out_.root->AddComponent<CanvasView>();
    out_.canvasView = view_;
    root_ = out_.root->transform();

    BuildStartScreen();
    BuildLobbyScreen();
    BuildGameScreen();
    BuildEndScreens();
    BuildFinalStatsScreen();
    BuildTutorialScreen();
    BuildSmallPopups();
    BuildPausePopup();  // under the settings popup, which its settings button opens
    BuildSettingsPopup();
    BuildHatPopup();
    BuildTopBar();  // over the screens: the balance stays in sight
    BuildCoinMover();
    return out_;
  }

 private:
  void BuildStartScreen() {
    GameObject* screen = Screen("StartScreen", root_);
    auto* lobby = screen->AddComponent<LobbyScreen>();
    view_->startScreen = lobby;
    Transform* t = screen->transform();
    // The runner stands in the middle: the progress strip keeps above it, the buttons below
    // and beside it.
    Button("start.start", t, kBottom, {600, 170}, {0, -150}, kGreen, "TAP TO PLAY", 72);
    // The hat button: its label, its icon and (child 2) the badge shown when a hat is affordable.
    engine::UiButton* skins = Button("start.skins", t, kLeft, {190, 200}, {135, 80}, kBlue, "HATS", 40);
    skins->transform()->GetChild(0)->gameObject()->GetComponent<engine::UiRect>()->Pin(kBottom, {190, 60}, {0, -38});
    const std::string icon = hats_ && hats_->hats.size() > 2 ? hats_->hats[2].sprite : "";
    engine::UiImage* picture = Picture("start.skins.icon", skins->transform(), kTop, {130, 130}, {0, 72}, icon);
    if (picture->spriteId < 0) picture->color = kGold;
    Image("start.skins.badge", skins->transform(), kTopRight, {56, 56}, {-10, 10}, kRed, 28)->gameObject()->SetActive(false);
    lobby->skinButton = skins;
    engine::UiButton* settings = Button("settings", t, kTopLeft, {120, 120}, {90, 80}, kGrey, "");
    Picture("settings.icon", settings->transform(), kCentre, {84, 84}, {0, 0}, "icon_gear");
    // The hidden debug entry: an invisible tap area in the top-right corner.
    engine::UiButton* debug = Button("start.showAdDebug", t, kTopRight, {140, 140}, {-70, 70}, vec4(0), "");
    debug->gameObject()->GetComponent<engine::UiImage>()->color = vec4(1, 1, 1, 0);
    BuildLevelGroupPopup(t);
  }

  // The level-group progress, a strip under the top row: the current group's picture and
  // name, nine cells for its levels, then the next group's picture.
  void BuildLevelGroupPopup(Transform* parent) {
    GameObject* popup = engine::CreateUiElement("LevelGroupPopup", parent, kTop, {880, 180}, {0, 245});
    engine::AddUiImage(popup, kShade, 36)->raycastTarget = false;
    out_.levelGroupPopup = popup;
    Transform* t = popup->transform();
    out_.groupIconImage = Image("groupIcon", t, kLeft, {140, 140}, {90, 0}, kWhite, 24);
    out_.currentGroupLabel = GroupNumber("currentGroup", out_.groupIconImage->transform());
    out_.nextGroupIconImage = Image("nextGroupIcon", t, {1, 0.5f}, {140, 140}, {-90, 0}, vec4(1, 1, 1, 0.75f), 24);
    out_.nextGroupLabel = GroupNumber("nextGroup", out_.nextGroupIconImage->transform());
    auto* groupName = Label("groupName", t, kTop, {540, 60}, {0, 50}, "", 40);
    GameObject* cells = engine::CreateUiElement("cells", t, kCentre, {558, 70}, {0, 30});
    out_.levelGroupCells = cells->transform();
    constexpr int kCells = 9;
    for (int i = 0; i < kCells; ++i) {
      GameObject* cell = engine::CreateUiElement("cell" + std::to_string(i), cells->transform(), {0, 0.5f}, {50, 50},
                                                 {31 + i * 62.0f, 0});
      Image("reached", cell->transform(), kCentre, {50, 50}, {0, 0}, kGold, 25);
      Image("ahead", cell->transform(), kCentre, {50, 50}, {0, 0}, vec4(1, 1, 1, 0.3f), 25)->gameObject()->SetActive(false);
    }
    auto* view = popup->AddComponent<LevelGroupPopup>();
    view->cellsParent = out_.levelGroupCells;
    view->groupIconImage = out_.groupIconImage;
    view->nextGroupIconImage = out_.nextGroupIconImage;
    view->currentGroupLabel = out_.currentGroupLabel;
    view->nextGroupLabel = out_.nextGroupLabel;
    view->groupNameLabel = groupName;
    view_->levelGroupPopup = view;
  }

  // A group's number on a round badge at the corner of its picture.
  static engine::UiLabel* GroupNumber(const std::string& name, Transform* icon) {
    engine::UiImage* badge = Image(name + ".badge", icon, {1, 1}, {60, 60}, {-8, -8}, kBlue, 30);
    auto* label = Label(name, badge->transform(), kCentre, {60, 60}, {0, 0}, "1", 38);
    return label;
  }

  void BuildLobbyScreen() {
    GameObject* screen = Screen("WaitOtherPlayersScreen", root_);
    auto* lobby = screen->AddComponent<WaitOtherPlayerScreen>();
    view_->waitOtherPlayersScreen = lobby;
    engine::AddUiImage(screen, vec4(0, 0, 0, 0.25f))->raycastTarget = false;
    lobby->state1 = Label("searching", screen->transform(), kCentre, {900, 160}, {0, -200}, "LOOKING FOR PLAYERS...", 64)
                        ->gameObject();
    lobby->state2 = Label("ready", screen->transform(), kCentre, {900, 160}, {0, -200}, "GET READY!", 80)->gameObject();
    lobby->state2->SetActive(false);
  }

  // The race's heads-up display: pause, the level and its group on the top row, the
  // counters that follow the player's runner and the stair ahead.
  void BuildGameScreen() {
    GameObject* screen = Screen("GameScreen", root_);
    auto* game = screen->AddComponent<GameScreen>();
    view_->gameScreen = game;
    Transform* t = screen->transform();
    engine::UiButton* pause = Button("game.pause", t, kTopLeft, {120, 120}, {90, 80}, kGrey, "");
    for (float x : {-18.0f, 18.0f}) Image("bar", pause->transform(), kCentre, {22, 60}, {x, 0}, kWhite, 6);
    game->pauseButton = pause->gameObject();
    OnBack(screen, pause);
    GameObject* level = engine::CreateUiElement("level", t, kTop, {360, 110}, {0, 80});
    engine::AddUiImage(level, kShade, 40)->raycastTarget = false;
    game->levelLabel = Label("text", level->transform(), kCentre, {340, 100}, {0, 0}, "LEVEL 1", 40);
    game->stackLabel = Badge("stack", t, {170, 72}, "icon_block", &game->stackBadge);
    game->needLabel = Badge("need", t, {170, 72}, "icon_stair", &game->needBadge);
    game->momentLabel = Label("moment", t, kCentre, {1000, 260}, {0, -300}, "", 96, kGold);
    game->momentLabel->outlineColor = vec4(0, 0, 0, 0.6f);
    game->momentLabel->gameObject()->SetActive(false);
    view_->goLabel = Label("GoLabel", root_, kCentre, {600, 300}, {0, -250}, "GO!", 160, kGold);
    view_->goLabel->outlineColor = vec4(0, 0, 0, 0.5f);
    // The race-start label hides itself a moment after the race shows it.
    view_->goLabel->gameObject()->AddComponent<Kestrum::Disabler>()->lifeTime = 1.2f;
    view_->goLabel->gameObject()->SetActive(false);
  }

  void BuildEndScreens() {
    GameObject* fail = Screen("FailScreen", root_);
    Label("text", fail->transform(), kCentre, {900, 200}, {0, -300}, "TRY AGAIN", 96, kRed);
    view_->failScreen = fail;
    GameObject* win = Screen("WinScreen", root_);
    Label("text", win->transform(), kCentre, {900, 200}, {0, -300}, "YOU WIN!", 96, kGold);
    view_->winScreen = win;
  }

  void BuildFinalStatsScreen() {
    GameObject* screen = Screen("FinalStatsScreen", root_);
    engine::AddUiImage(screen, kShade)->raycastTarget = false;
    auto* stats = screen->AddComponent<View::FinalStatsScreen>();
    view_->finalStatsScreen = stats;
    Transform* t = screen->transform();
    // The podium stands in the middle of the picture: the outcome hangs off the top and the
    // reward and its buttons off the bottom, so all three runners stay in sight at any shape.
    stats->winState = Label("win", t, kTop, {900, 150}, {0, 165}, "YOU WIN!", 100, kGold)->gameObject();
    stats->failState = Label("fail", t, kTop, {900, 150}, {0, 165}, "YOU LOSE", 100, kRed)->gameObject();
    stats->placeLabel = Label("place", t, kTop, {900, 100}, {0, 262}, "PLACE: 1", 60);
    GameObject* reward = engine::CreateUiElement("reward", t, kBottom, {440, 140}, {-250, -350});
    engine::AddUiImage(reward, kPanel, 40)->raycastTarget = false;
    stats->coinImage = Image("coin", reward->transform(), {0, 0.5f}, {90, 90}, {75, 0}, kGold, 45)->transform();
    stats->rewardLabel = Label("value", reward->transform(), kCentre, {280, 120}, {50, 0}, "100", 80);

    engine::UiButton* rv = Button("final.rv", t, kBottom, {480, 170}, {250, -350}, kGreen, "");
    stats->rvButtonMultiplierLabel = Label("multiplier", rv->transform(), {0, 0.5f}, {160, 150}, {90, 0}, "x3", 72, kGold);
    stats->rvButtonLabel = Label("value", rv->transform(), kCentre, {280, 150}, {55, 0}, "300", 72);
    stats->rvButton = rv;
    AddButtonStyle(rv);
    engine::UiButton* coin = Button("final.coin", t, kBottom, {420, 110}, {0, -185}, vec4(0, 0, 0, 0), "");
    stats->coinButtonLabel = Label("label", coin->transform(), kCentre, {420, 120}, {0, 0}, "COLLECT 100", 52);
    stats->coinButton = coin;
    // Writes the run so far into the data folder (docs/replays.md).
    engine::UiButton* save = Button(kSaveReplayWidget, t, kBottom, {420, 90}, {0, -75}, kGrey, "SAVE REPLAY", 40);
    save->onClick.push_back([] { SaveReplayFromResults(); });
  }

  void BuildTutorialScreen() {
    GameObject* screen = Screen("TutorialScreen", root_);
    Label("text", screen->transform(), kCentre, {900, 300}, {0, 0}, "COLLECT BLOCKS,\nCLIMB TO THE CROWN", 64);
    view_->tutorialScreen = screen;
  }

  void BuildSettingsPopup() {
    GameObject* panel = nullptr;
    GameObject* popup = Popup("SettingsPopup", root_, {760, 1060}, &panel);
    auto* settings = popup->AddComponent<SettingsPopup>();
    view_->settingsPopup = settings;
    Transform* t = panel->transform();
    Label("title", t, kTop, {700, 120}, {0, 90}, "SETTINGS", 72);
    // Each switch: a button with an on and an off look as its children.
    auto toggle = [&](const std::string& widget, float y, const std::string& what, GameObject** on, GameObject** off,
                      const std::string& onText = ": ON", const std::string& offText = ": OFF") {
      engine::UiButton* b = Button(widget, t, kCentre, {640, 130}, {0, y}, kGrey, "");
      *on = Label("on", b->transform(), kCentre, {620, 130}, {0, 0}, what + onText, 50, kGreen)->gameObject();
      *off = Label("off", b->transform(), kCentre, {620, 130}, {0, 0}, what + offText, 50)->gameObject();
      (*off)->SetActive(false);
    };
    toggle("settings.vibro", -296, "VIBRATION", &settings->vibroActive, &settings->vibroDisabled);
    toggle("settings.music", -148, "MUSIC", &settings->musicActive, &settings->musicDisabled);
    toggle("settings.sound", 0, "SOUND", &settings->soundActive, &settings->soundDisabled);
    toggle("settings.colorblind", 148, "COLOUR-BLIND", &settings->colorBlindActive, &settings->colorBlindDisabled);
    // On: the 3D scene may drop its resolution to hold the frame rate; off: always full.
    toggle("settings.resolution", 296, "RESOLUTION", &settings->resolutionActive, &settings->resolutionDisabled,
           ": AUTO", ": FULL");
    // The same name opens and closes it.
    OnBack(popup, Button("settings", t, kBottom, {320, 120}, {0, -100}, kBlue, "CLOSE", 52));
  }

  // The race's pause menu: resume, play the level again, settings, quit.
  void BuildPausePopup() {
    GameObject* panel = nullptr;
    GameObject* popup = Popup("PausePopup", root_, {640, 800}, &panel);
    view_->pausePopup = popup;
    Transform* t = panel->transform();
    Label("title", t, kTop, {600, 120}, {0, 90}, "PAUSED", 80);
    OnBack(popup, Button("pause.resume", t, kTop, {460, 120}, {0, 250}, kGreen, "RESUME", 56));
    Button("pause.restart", t, kTop, {460, 120}, {0, 390}, kBlue, "RESTART", 56);
    Button("settings", t, kTop, {460, 120}, {0, 530}, kGrey, "SETTINGS", 56);
    Button("pause.quit", t, kTop, {460, 120}, {0, 670}, kRed, "QUIT", 56);
  }

  void BuildSmallPopups() {
    // In the top-left corner under the pause button, clear of the race view and of the
    // results column in the middle.
    GameObject* counter = engine::CreateUiElement("PlayerCounterPopup", root_, kTopLeft, {340, 90}, {200, 200});
    engine::AddUiImage(counter, kShade, 40)->raycastTarget = false;
    auto* popup = counter->AddComponent<PopupPlayerCounter>();
    Label("title", counter->transform(), {0, 0.5f}, {220, 90}, {130, 0}, "PLAYERS", 42);
    popup->label = Label("count", counter->transform(), {1, 0.5f}, {120, 90}, {-70, 0}, "1", 56, kGold);
    counter->SetActive(false);
    view_->playerCounterPopup = popup;

    GameObject* flood = engine::CreateUiElement("FloodPopup", root_, kTop, {820, 140}, {0, 320});
    engine::AddUiImage(flood, engine::Rgb255(40, 120, 220, 220), 40)->raycastTarget = false;
    Label("text", flood->transform(), kCentre, {800, 130}, {0, 0}, "THE WATER IS RISING!", 56);
    flood->SetActive(false);
    view_->floodPopup = flood;

    GameObject* drag = engine::CreateUiElement("DragToMovePopup", root_, kBottom, {820, 200}, {0, -190});
    auto* hint = Label("text", drag->transform(), kCentre, {800, 160}, {0, 0}, "DRAG TO MOVE", 80);
    hint->outlineColor = vec4(0, 0, 0, 0.5f);
    drag->SetActive(false);
    view_->dragToMovePopup = drag;
  }

  // The hat shop, inside a 1000-unit square: the runner wearing the chosen hat on the left,
  // a grid of cells in hat-id order on the right, the two ways to unlock a hat below.
  void BuildHatPopup() {
    GameObject* panel = nullptr;
    GameObject* popup = Popup("HatPopup", root_, {1000, 1000}, &panel);
    out_.hatPopup = popup;
    Transform* t = panel->transform();
    Label("title", t, kTop, {600, 110}, {0, 70}, "HATS", 80);
    // Top-left: the coin counter takes the window's top-right corner in narrow windows.
    engine::UiButton* close = Button("hatPopup.close", t, kTopLeft, {100, 100}, {65, 65}, kRed, "X", 56);
    OnBack(popup, close);

    GameObject* preview = engine::CreateUiElement("preview", t, kTopLeft, {280, 560}, {175, 440});
    engine::AddUiImage(preview, vec4(1, 1, 1, 0.07f), 30)->raycastTarget = false;
    engine::UiImage* runner = Image("runner", preview->transform(), kTop, {270, 360}, {0, 230}, kWhite);
    engine::UiLabel* hatName = Label("name", preview->transform(), kBottom, {270, 100}, {0, -70}, "", 34);

    GameObject* cells = engine::CreateUiElement("cells", t, kTopLeft, {620, 740}, {640, 490});
    out_.hatCells = cells->transform();
    const int count = hats_ ? static_cast<int>(hats_->hats.size()) : 0;
    constexpr int kColumns = 3;
    for (int id = 0; id < count; ++id) {
      const vec2 at{100 + (id % kColumns) * 210.0f, 85 + (id / kColumns) * 175.0f};
      GameObject* cell = engine::CreateUiElement("cell" + std::to_string(id), cells->transform(), kTopLeft, {195, 160}, at);
      engine::AddUiImage(cell, vec4(1, 1, 1, 0.08f), 26);
      cell->AddComponent<engine::UiCell>()->widgetName = "hatPopup.cell";
      const std::string sprite = hats_->hats[id].sprite;
      // A closed hat shows its dark outline; the worn and the owned looks its picture.
      auto* skin = cell->AddComponent<SkinButton>();
      engine::UiImage* closed = Image("closed", cell->transform(), kCentre, {195, 160}, {0, 0}, kGrey, 26);
      Picture("outline", closed->transform(), kCentre, {130, 130}, {0, -5}, sprite, vec4(0.12f, 0.13f, 0.2f, 0.9f));
      Label("lock", closed->transform(), {1, 1}, {60, 50}, {-30, -25}, "?", 40, vec4(1, 1, 1, 0.8f));
      skin->closedState = closed->gameObject();
      engine::UiImage* active = Image("active", cell->transform(), kCentre, {195, 160}, {0, 0}, kGreen, 26);
      skin->activeImage = Picture("picture", active->transform(), kCentre, {140, 140}, {0, -5}, sprite);
      skin->activeState = active->gameObject();
      skin->activeState->SetActive(false);
      engine::UiImage* opened = Image("opened", cell->transform(), kCentre, {195, 160}, {0, 0}, kBlue, 26);
      skin->openedImage = Picture("picture", opened->transform(), kCentre, {140, 140}, {0, -5}, sprite);
      skin->openedState = opened->gameObject();
      skin->openedState->SetActive(false);
    }
    out_.hatCoinButton = Button("hatPopup.buyCoin", t, kBottom, {380, 120}, {-200, -80}, kGold, "", 56);
    Picture("coin", out_.hatCoinButton->transform(), kLeft, {70, 70}, {75, 0}, "icon_coin");
    Label("price", out_.hatCoinButton->transform(), kCentre, {240, 110}, {40, 0}, "500", 60);
    out_.hatRvButton = Button("hatPopup.buyAdRv", t, kBottom, {380, 120}, {200, -80}, kGreen, "FREE", 56);
    AddButtonStyle(out_.hatCoinButton);
    AddButtonStyle(out_.hatRvButton);
    auto* view = popup->AddComponent<HatPopup>();
    view->buttonsParent = out_.hatCells;
    view->coinButton = out_.hatCoinButton;
    view->rvButton = out_.hatRvButton;
    view->previewImage = runner;
    view->previewLabel = hatName;
    view_->hatPopup = view;
  }

  // A button greyed out while its action is not available. It finds its graphics when loaded
  // and at once, in case it was loaded before the flag was set.
  static void AddButtonStyle(engine::UiButton* button) {
    auto* style = button->gameObject()->AddComponent<UIButtonStyle>();
    style->autoFind = true;
    style->FindGraphics();
  }

  void BuildTopBar() {
    GameObject* bar = engine::CreateUiElement("TopBar", root_, kTopRight, {300, 90}, {-175, 80});
    Transform* icon = nullptr;
    view_->coinLabels.push_back(CoinCounter(bar->transform(), "coins", kCentre, {0, 0}, &icon));
    coinTarget_ = icon;
  }

  // Flying coins fly inside their own layer over everything, from a template that waits
  // under an inactive parent (so that the copies are active).
  void BuildCoinMover() {
    GameObject* layer = engine::CreateUiElement("FlyingCoins", root_);
    auto* mover = layer->AddComponent<CoinMoverView>();
    GameObject* templates = engine::CreateUiElement("templates", layer->transform());
    templates->SetActive(false);
    GameObject* coin = engine::CreateUiElement("coin", templates->transform(), kTopLeft, {64, 64});
    engine::UiImage* look = engine::AddUiImage(coin, kWhite, 32);
    look->raycastTarget = false;
    look->spriteId = engine::SpriteRegistry::Find("icon_coin");
    if (look->spriteId < 0) look->color = kGold;
    mover->parent = layer->transform();
    mover->prefabs.push_back(coin->transform());
    mover->targetPositions.push_back(coinTarget_);
    out_.coinMoverView = mover;
  }

  const HatConfig* hats_;
  LevelCanvas out_;
  CanvasView* view_ = nullptr;
  Transform* root_ = nullptr;
  Transform* coinTarget_ = nullptr;
};

}  // namespace

LevelCanvas BuildLevelCanvas(const HatConfig* hats) { return CanvasParts(hats).Build(); }

}  // namespace Client
