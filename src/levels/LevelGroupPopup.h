#pragma once
#include "engine/scene/Component.h"

namespace engine {
class Transform;
class UiImage;
class UiLabel;
}  // namespace engine

namespace Client {

// The level-group progress popup of the start screen (CanvasView::levelGroupPopup): a row of
// cells, the current group's icon and number and the following group's.
class LevelGroupPopup : public engine::Cloneable<LevelGroupPopup> {
 public:
  // One child per cell; a cell's child 0 is its look for a level reached, child 1 for one ahead.
  engine::Transform* cellsParent = nullptr;
  engine::UiImage* groupIconImage = nullptr;
  engine::UiImage* nextGroupIconImage = nullptr;
  engine::UiLabel* currentGroupLabel = nullptr;
  engine::UiLabel* nextGroupLabel = nullptr;
  // The groups' names (optional).
  engine::UiLabel* groupNameLabel = nullptr;
  engine::UiLabel* nextGroupNameLabel = nullptr;

  int GetCellsCount() const;
  // Cell `i` shows its reached look when `v`, else its look for a level ahead.
  void SetCellState(int i, bool v);

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
