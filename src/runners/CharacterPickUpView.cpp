#include "runners/CharacterPickUpView.h"

#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client {

void CharacterPickUpView::OnTriggerEnter(engine::Collider* other) {
  if (!characterView || !other) return;
  const int entity = characterView->GetEntity();
  // A body without a live entity (not in the match yet, or gone) has nobody to tell.
  if (entity == engine::ecs::kNoEntity) return;
  characterView->ecsWorld->Get<TriggerEvent>(entity).enter.emplace_back(other);
}

void CharacterPickUpView::OnCloned(const engine::CloneMap& map) { characterView = map.Remap(characterView); }

}  // namespace Client
