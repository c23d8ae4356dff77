#pragma once
#include "engine/ecs/Entity.h"

namespace Client {

// The race's pause menu (one entity while a level world runs). While `isShow` the game clock
// stands still; `settingsEntity` is the settings popup's entity made for the menu's
// settings button (the lobby's own is gone once the race runs).
struct UIPauseMenu {
  bool isShow = false;
  engine::ecs::PackedEntity settingsEntity;

  static void AutoReset(UIPauseMenu& c) { c = UIPauseMenu{}; }
};

}  // namespace Client
