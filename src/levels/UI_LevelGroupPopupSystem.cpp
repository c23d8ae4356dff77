/*
 * Answers each UILevelGroupPopup entity by filling the popup from the player's current level and
 * then deleting the entity. Fill reads the progress and the group configuration and writes through
 * small helpers that skip null widgets. A request is used up even when Fill returns early, so it
 * is not tried again on the next run.
 */
#include "levels/UI_LevelGroupPopupSystem.h"

#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"
#include "frame/CanvasView.h"
#include "levels/LevelGroupConfig.h"
#include "levels/LevelGroupPopup.h"
#include "levels/LevelState.h"
#include "match/MatchComponents.h"

namespace Client::Systems {
namespace {

void ShowSprite(engine::UiImage* image, const std::string& spriteName) {
  if (image) image->spriteId = engine::SpriteRegistry::Find(spriteName);  // unknown: its plain colour
}

void ShowNumber(engine::UiLabel* label, int n) {
  if (label) label->SetText(std::to_string(n));
}

// Group names are shown in capitals, as every title of the interface.
void ShowName(engine::UiLabel* label, const std::string& name) {
  if (!label) return;
  std::string upper = name;
  // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  label->SetText(upper);
}

}  // namespace

void UI_LevelGroupPopupSystem::Inject(const engine::ecs::Injector& in) {
  _canvasView = in.Get<CanvasView>();
  _levelGroupConfig = in.Get<LevelGroupConfig>();
  _levelState = in.Get<LevelState>();
  _filter = &world->Filter<UILevelGroupPopup>().End();
}

void UI_LevelGroupPopupSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    Fill();
    world->DelEntity(e);
  }
}

void UI_LevelGroupPopupSystem::Fill() const {
  LevelGroupPopup* popup = _canvasView ? _canvasView->levelGroupPopup : nullptr;
  if (!popup || !_levelState) return;
  if (!_levelGroupConfig || _levelGroupConfig->groups.empty()) {
    engine::Log::Error("Levels| the level group configuration holds no group; the progress popup stays as it is");
    return;
  }
  const int level = _levelState->currentLevel;
  int groupLevelId = 0;
  const int group = _levelGroupConfig->GetGroupId(level, groupLevelId);
  // For the last group, group + 1 is past the end of `groups`, so the lookup goes through
  // GetGroupRound instead of indexing directly.
  const LevelGroupConfig::Group& next = _levelGroupConfig->GetGroupRound(group + 1);
  ShowSprite(popup->groupIconImage, _levelGroupConfig->groups[static_cast<size_t>(group)].sprite);
  ShowSprite(popup->nextGroupIconImage, next.sprite);
  // Integer division, with levels counted from 0: levels 0 to 8 show 1 and 2, level 9 shows 2 and
  // 3.
  ShowNumber(popup->currentGroupLabel, level / kLevelsPerGroupNumber + 1);
  ShowNumber(popup->nextGroupLabel, level / kLevelsPerGroupNumber + 2);
  ShowName(popup->groupNameLabel, _levelGroupConfig->groups[static_cast<size_t>(group)].name);
  ShowName(popup->nextGroupNameLabel, next.name);

  const int count = popup->GetCellsCount();
  // Also keeps the modulo below from dividing by zero.
  if (count == 0) return;
  // The row starts over every `count` levels. With 9 cells, level 11 gives 2, so cells 0 to 2 look
  // reached, the level about to be played included.
  const int current = level % count;
  for (int i = 0; i < count; ++i) popup->SetCellState(i, current >= i);
}

}  // namespace Client::Systems
