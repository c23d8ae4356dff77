/*
 * Starts the podium's effect and, when the podium is cloned, remaps its standing points and effect
 * through the clone map.
 */
#include "match/PedestalView.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"

namespace Client {

void PedestalView::PlayFx() {
  if (fx) fx->Play();
}

void PedestalView::OnCloned(const engine::CloneMap& map) {
  for (engine::Transform*& point : characterPoints) point = map.Remap(point);
  fx = map.Remap(fx);
}

}  // namespace Client
