/*
 * Takes the water's height from its transform on every call, so it follows each move.
 */
#include "runners/WaterView.h"

#include "engine/scene/Transform.h"

namespace Client {

float WaterView::Height() const { return transform()->position().y; }

}  // namespace Client
