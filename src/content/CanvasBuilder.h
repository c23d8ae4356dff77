#pragma once
#include <vector>

namespace engine {
class EcsUiEmitter;
class GameObject;
class Transform;
class UiButton;
class UiImage;
class UiLabel;
}  // namespace engine

namespace Client {

class CanvasView;
class CoinMoverView;
struct HatConfig;

// The level's interface as built: the canvas with its view, and the parts of the hat shop
// and of the level-group popup, whose own views bind to them.
struct LevelCanvas {
  engine::GameObject* root = nullptr;
  CanvasView* canvasView = nullptr;
  engine::EcsUiEmitter* emitter = nullptr;
  CoinMoverView* coinMoverView = nullptr;

  // The hat shop: one cell per hat in hat-id order under `hatCells` ("hatPopup.cell");
  // each cell's children are its closed, active and opened looks (the last two with the
  // hat's picture), then its name.
  engine::GameObject* hatPopup = nullptr;
  engine::Transform* hatCells = nullptr;
  engine::UiButton* hatCoinButton = nullptr;  // "hatPopup.buyCoin"
  engine::UiButton* hatRvButton = nullptr;    // "hatPopup.buyAdRv"

  // The level-group popup: nine cells, each with its reached look (child 0) and its look
  // for a level ahead (child 1).
  engine::GameObject* levelGroupPopup = nullptr;
  engine::Transform* levelGroupCells = nullptr;
  engine::UiImage* groupIconImage = nullptr;
  engine::UiImage* nextGroupIconImage = nullptr;
  engine::UiLabel* currentGroupLabel = nullptr;
  engine::UiLabel* nextGroupLabel = nullptr;
};

// Builds the level's UI canvas: every screen and popup of CanvasView with the widget names
// the systems listen to ("start.start", "start.skins", "start.showAdDebug", "settings",
// "settings.vibro", "settings.music", "settings.sound", "final.coin", "final.rv", "hatPopup.buyCoin", "hatPopup.buyAdRv",
// "hatPopup.close", "hatPopup.cell"), the coin labels and the flying-coin settings. Screens
// start hidden; the match flow shows them.
LevelCanvas BuildLevelCanvas(const HatConfig* hats);

}  // namespace Client
