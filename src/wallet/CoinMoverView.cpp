/*
 * Points the scene references at their remapped counterparts after a clone; moveCurve is no scene
 * reference, so it needs no remapping.
 */
#include "wallet/CoinMoverView.h"

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace Client {

void CoinMoverView::OnCloned(const engine::CloneMap& map) {
  parent = map.Remap(parent);
  for (engine::Transform*& p : prefabs) p = map.Remap(p);
  for (engine::Transform*& t : targetPositions) t = map.Remap(t);
  uiCamera = map.Remap(uiCamera);
}

}  // namespace Client
