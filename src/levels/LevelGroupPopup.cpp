/*
 * Switches the popup's cells between their two looks and, when the popup is cloned, passes each
 * widget reference through the clone map.
 */
#include "levels/LevelGroupPopup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLabel.h"

namespace Client {

int LevelGroupPopup::GetCellsCount() const { return cellsParent ? cellsParent->childCount() : 0; }

void LevelGroupPopup::SetCellState(int i, bool v) {
  // Without a cellsParent the count is 0, so this return also guards the dereference below.
  if (i < 0 || i >= GetCellsCount()) return;
  const engine::Transform* cell = cellsParent->GetChild(i);
  // A cell with one child only has its reached look toggled.
  if (cell->childCount() > 0) cell->GetChild(0)->gameObject()->SetActive(v);
  if (cell->childCount() > 1) cell->GetChild(1)->gameObject()->SetActive(!v);
}

void LevelGroupPopup::OnCloned(const engine::CloneMap& map) {
  cellsParent = map.Remap(cellsParent);
  groupIconImage = map.Remap(groupIconImage);
  nextGroupIconImage = map.Remap(nextGroupIconImage);
  currentGroupLabel = map.Remap(currentGroupLabel);
  nextGroupLabel = map.Remap(nextGroupLabel);
  groupNameLabel = map.Remap(groupNameLabel);
  nextGroupNameLabel = map.Remap(nextGroupNameLabel);
}

}  // namespace Client
