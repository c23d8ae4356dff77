#include "content/CanvasBuilder.h"

#include <string>

#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EcsUiEmitter.h"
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
#include "wallet/CoinMoverView.h"

namespace Client {
namespace {

using engine::GameObject;
using engine::Transform;
using glm::vec2;
using glm::vec4;

// Anchors of a parent's rectangle (y runs down).
constexpr vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 1};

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

// The coin counter: an icon and the balance.
engine::UiLabel* CoinCounter(Transform* parent, const std::string& name, vec2 anchor, vec2 position, Transform** icon) {
  GameObject* box = engine::CreateUiElement(name, parent, anchor, {300, 90}, position);
  engine::AddUiImage(box, kShade, 45)->raycastTarget = false;
  engine::UiImage* coin = Image(name + ".icon", box->transform(), {0, 0.5f}, {64, 64}, {50, 0}, kGold, 32);
  if (icon) *icon = coin->transform();
  auto* label = Label(name + ".value", box->transform(), {0.5f, 0.5f}, {180, 80}, {30, 0}, "0", 52);
  label->align = engine::TextAlign::Right;
  return label;
}

class CanvasParts {
 public:
  explicit CanvasParts(const HatConfig* hats) : hats_(hats) {}

  LevelCanvas Build() {
    out_.root = engine::CreateUiCanvas("Canvas");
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
    BuildSettingsPopup();
    BuildSmallPopups();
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
    Button("start.start", t, kBottom, {640, 200}, {0, -360}, kGreen, "TAP TO PLAY", 72);
    // The hat button: its label, its icon and (child 2) the badge shown when a hat is affordable.
    engine::UiButton* skins = Button("start.skins", t, {0, 1}, {200, 200}, {150, -380}, kBlue, "HATS", 44);
    Image("start.skins.icon", skins->transform(), kTop, {90, 50}, {0, 40}, kGold, 12);
    Image("start.skins.badge", skins->transform(), kTopRight, {56, 56}, {-10, 10}, kRed, 28)->gameObject()->SetActive(false);
    lobby->skinButton = skins;
    Button("settings", t, kTopLeft, {120, 120}, {90, 200}, kGrey, "SET", 36);
    // The hidden debug entry: an invisible tap area in the top-right corner.
    engine::UiButton* debug = Button("start.showAdDebug", t, kTopRight, {140, 140}, {-70, 70}, vec4(0), "");
    debug->gameObject()->GetComponent<engine::UiImage>()->color = vec4(1, 1, 1, 0);
    BuildLevelGroupPopup(t);
  }

  // The level-group progress: nine cells between the current group's icon and the next one's.
  void BuildLevelGroupPopup(Transform* parent) {
    GameObject* popup = engine::CreateUiElement("LevelGroupPopup", parent, kTop, {980, 220}, {0, 380});
    engine::AddUiImage(popup, kShade, 30)->raycastTarget = false;
    out_.levelGroupPopup = popup;
    Transform* t = popup->transform();
    out_.groupIconImage = Image("groupIcon", t, {0, 0.5f}, {110, 110}, {80, 0}, kBlue, 20);
    out_.currentGroupLabel = Label("currentGroup", out_.groupIconImage->transform(), kCentre, {110, 110}, {0, 0}, "1", 56);
    out_.nextGroupIconImage = Image("nextGroupIcon", t, {1, 0.5f}, {110, 110}, {-80, 0}, kGrey, 20);
    out_.nextGroupLabel = Label("nextGroup", out_.nextGroupIconImage->transform(), kCentre, {110, 110}, {0, 0}, "2", 56);
    GameObject* cells = engine::CreateUiElement("cells", t, kCentre, {630, 80});
    out_.levelGroupCells = cells->transform();
    constexpr int kCells = 9;
    for (int i = 0; i < kCells; ++i) {
      GameObject* cell = engine::CreateUiElement("cell" + std::to_string(i), cells->transform(), {0, 0.5f}, {56, 56},
                                                 {35 + i * 70.0f, 0});
      Image("reached", cell->transform(), kCentre, {56, 56}, {0, 0}, kGold, 28);
      Image("ahead", cell->transform(), kCentre, {56, 56}, {0, 0}, vec4(1, 1, 1, 0.35f), 28)->gameObject()->SetActive(false);
    }
    auto* view = popup->AddComponent<LevelGroupPopup>();
    view->cellsParent = out_.levelGroupCells;
    view->groupIconImage = out_.groupIconImage;
    view->nextGroupIconImage = out_.nextGroupIconImage;
    view->currentGroupLabel = out_.currentGroupLabel;
    view->nextGroupLabel = out_.nextGroupLabel;
    view_->levelGroupPopup = view;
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

  void BuildGameScreen() {
    GameObject* screen = Screen("GameScreen", root_);
    view_->gameScreen = screen->AddComponent<GameScreen>();
    view_->goLabel = Label("GoLabel", root_, kCentre, {600, 300}, {0, -300}, "GO!", 160, kGold);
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
    // Everything hangs off the centre so the column stays together in landscape windows too.
    stats->winState = Label("win", t, kCentre, {900, 170}, {0, -410}, "YOU WIN!", 110, kGold)->gameObject();
    stats->failState = Label("fail", t, kCentre, {900, 170}, {0, -410}, "YOU LOSE", 110, kRed)->gameObject();
    stats->placeLabel = Label("place", t, kCentre, {900, 110}, {0, -270}, "PLACE: 1", 72);
    GameObject* reward = engine::CreateUiElement("reward", t, kCentre, {520, 140}, {0, -120});
    engine::AddUiImage(reward, kPanel, 40)->raycastTarget = false;
    stats->coinImage = Image("coin", reward->transform(), {0, 0.5f}, {90, 90}, {80, 0}, kGold, 45)->transform();
    stats->rewardLabel = Label("value", reward->transform(), kCentre, {300, 120}, {60, 0}, "100", 80);

    engine::UiButton* rv = Button("final.rv", t, kCentre, {560, 190}, {0, 140}, kGreen, "");
    stats->rvButtonMultiplierLabel = Label("multiplier", rv->transform(), {0, 0.5f}, {160, 150}, {100, 0}, "x3", 72, kGold);
    stats->rvButtonLabel = Label("value", rv->transform(), kCentre, {300, 150}, {60, 0}, "300", 72);
    stats->rvButton = rv;
    AddButtonStyle(rv);
    engine::UiButton* coin = Button("final.coin", t, kCentre, {420, 120}, {0, 350}, vec4(0, 0, 0, 0), "");
    stats->coinButtonLabel = Label("label", coin->transform(), kCentre, {420, 120}, {0, 0}, "COLLECT 100", 52);
    stats->coinButton = coin;
  }

  void BuildTutorialScreen() {
    GameObject* screen = Screen("TutorialScreen", root_);
    Label("text", screen->transform(), kCentre, {900, 300}, {0, 0}, "COLLECT BLOCKS,\nCLIMB TO THE CROWN", 64);
    view_->tutorialScreen = screen;
  }

  void BuildSettingsPopup() {
    GameObject* panel = nullptr;
    GameObject* popup = Popup("SettingsPopup", root_, {760, 620}, &panel);
    auto* settings = popup->AddComponent<SettingsPopup>();
    view_->settingsPopup = settings;
    Transform* t = panel->transform();
    Label("title", t, kTop, {700, 120}, {0, 90}, "SETTINGS", 72);
    engine::UiButton* vibro = Button("settings.vibro", t, kCentre, {520, 150}, {0, 10}, kGrey, "");
    settings->vibroActive = Label("on", vibro->transform(), kCentre, {520, 150}, {0, 0}, "VIBRATION: ON", 52, kGreen)->gameObject();
    settings->vibroDisabled = Label("off", vibro->transform(), kCentre, {520, 150}, {0, 0}, "VIBRATION: OFF", 52)->gameObject();
    settings->vibroDisabled->SetActive(false);
    Button("settings", t, kBottom, {320, 120}, {0, -100}, kBlue, "CLOSE", 52);  // the same name opens and closes it
  }

  void BuildSmallPopups() {
    // In the top-left corner, clear of the race view and of the results column in the middle.
    GameObject* counter = engine::CreateUiElement("PlayerCounterPopup", root_, kTopLeft, {420, 110}, {240, 80});
    engine::AddUiImage(counter, kShade, 40)->raycastTarget = false;
    auto* popup = counter->AddComponent<PopupPlayerCounter>();
    Label("title", counter->transform(), {0, 0.5f}, {300, 110}, {170, 0}, "PLAYERS", 48);
    popup->label = Label("count", counter->transform(), {1, 0.5f}, {140, 110}, {-90, 0}, "1", 64, kGold);
    counter->SetActive(false);
    view_->playerCounterPopup = popup;

    GameObject* flood = engine::CreateUiElement("FloodPopup", root_, kTop, {820, 140}, {0, 740});
    engine::AddUiImage(flood, engine::Rgb255(40, 120, 220, 220), 40)->raycastTarget = false;
    Label("text", flood->transform(), kCentre, {800, 130}, {0, 0}, "THE WATER IS RISING!", 56);
    flood->SetActive(false);
    view_->floodPopup = flood;

    GameObject* drag = engine::CreateUiElement("DragToMovePopup", root_, kBottom, {820, 200}, {0, -420});
    Label("text", drag->transform(), kCentre, {800, 160}, {0, 0}, "DRAG TO MOVE", 80);
    drag->SetActive(false);
    view_->dragToMovePopup = drag;
  }

  // The hat shop: a grid of cells in hat-id order and the two ways to unlock a hat.
  void BuildHatPopup() {
    GameObject* panel = nullptr;
    GameObject* popup = Popup("HatPopup", root_, {960, 1400}, &panel);
    out_.hatPopup = popup;
    Transform* t = panel->transform();
    Label("title", t, kTop, {900, 120}, {0, 90}, "HATS", 80);
    GameObject* cells = engine::CreateUiElement("cells", t, kTop, {840, 900}, {0, 630});
    out_.hatCells = cells->transform();
    const int count = hats_ ? static_cast<int>(hats_->hats.size()) : 0;
    constexpr int kColumns = 3;
    for (int id = 0; id < count; ++id) {
      const vec2 at{140 + (id % kColumns) * 280.0f, 110 + (id / kColumns) * 240.0f};
      GameObject* cell = engine::CreateUiElement("cell" + std::to_string(id), cells->transform(), kTopLeft, {240, 210}, at);
      engine::AddUiImage(cell, vec4(1, 1, 1, 0.08f), 30);
      cell->AddComponent<engine::UiCell>()->widgetName = "hatPopup.cell";
      // A closed hat shows no picture; the worn and the owned looks show the hat's.
      auto* skin = cell->AddComponent<SkinButton>();
      skin->closedState = Image("closed", cell->transform(), kCentre, {220, 190}, {0, 0}, kGrey, 30)->gameObject();
      engine::UiImage* active = Image("active", cell->transform(), kCentre, {220, 190}, {0, 0}, kGreen, 30);
      skin->activeImage = Image("picture", active->transform(), kCentre, {120, 120}, {0, -10}, kGold, 20);
      skin->activeState = active->gameObject();
      skin->activeState->SetActive(false);
      engine::UiImage* opened = Image("opened", cell->transform(), kCentre, {220, 190}, {0, 0}, kBlue, 30);
      skin->openedImage = Image("picture", opened->transform(), kCentre, {120, 120}, {0, -10}, kGold, 20);
      skin->openedState = opened->gameObject();
      skin->openedState->SetActive(false);
      if (hats_) Label("name", cell->transform(), kBottom, {230, 50}, {0, -30}, hats_->hats[id].name, 28);
    }
    out_.hatCoinButton = Button("hatPopup.buyCoin", t, kBottom, {400, 150}, {-220, -230}, kGold, "500", 64);
    out_.hatRvButton = Button("hatPopup.buyAdRv", t, kBottom, {400, 150}, {220, -230}, kGreen, "FREE", 64);
    Button("hatPopup.close", t, kTopRight, {110, 110}, {-70, 70}, kRed, "X", 56);
    AddButtonStyle(out_.hatCoinButton);
    AddButtonStyle(out_.hatRvButton);
    auto* view = popup->AddComponent<HatPopup>();
    view->buttonsParent = out_.hatCells;
    view->coinButton = out_.hatCoinButton;
    view->rvButton = out_.hatRvButton;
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
    GameObject* bar = engine::CreateUiElement("TopBar", root_, kTopRight, {340, 120}, {-190, 90});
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
    engine::AddUiImage(coin, kGold, 32)->raycastTarget = false;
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
