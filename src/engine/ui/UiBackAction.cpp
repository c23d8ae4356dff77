/*
 * Makes a cloned back action tap the button the clone map gives.
 */
#include "engine/ui/UiBackAction.h"

#include "engine/scene/GameObject.h"

namespace engine {

void UiBackAction::OnCloned(const CloneMap& map) { button = map.Remap(button); }

}  // namespace engine
