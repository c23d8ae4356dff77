#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine

namespace Client {

// The podium shown at the end of a match (SceneData::pedestalView): where the three best
// runners stand, and its celebration effect.
class PedestalView : public engine::Cloneable<PedestalView> {
 public:
  // Entry k is where the runner of place k stands, with its facing (at least three).
  std::vector<engine::Transform*> characterPoints;
  engine::ParticleSystem* fx = nullptr;  // may be empty

  // Plays the effect when there is one.
  void PlayFx();

  void OnCloned(const engine::CloneMap& map) override;
};

}  // namespace Client
