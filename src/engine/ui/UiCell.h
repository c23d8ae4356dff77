#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/UiTapHandler.h"

namespace engine {

class EcsUiEmitter;

// One tappable cell of a list: the cells are the children of one parent, and a cell's index is
// its position among them (its sibling index, whatever its name). A tap asks the canvas's UI
// event emitter for a new entity in the level world and puts an EcsUiCellClick {index,
// widgetName} on it; `onTap` listeners get the index too.
class UiCell : public Cloneable<UiCell, UiTapHandler> {
 public:
  std::string widgetName;  // shared by the cells of one list ("hatPopup.cell")
  std::vector<std::function<void(int index)>> onTap;

  int index() const;

  // Finds the emitter on its own object or the nearest parent that has one.
  void Start() override;
  void OnTap(const UiTap& tap) override;

 private:
  Ref<EcsUiEmitter> emitter_;
};

}  // namespace engine
