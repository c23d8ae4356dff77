#include "opponents/CharacterEyeView.h"

#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "opponents/CharacterEye.h"
#include "runners/CharacterView.h"

namespace Client {

void CharacterEyeView::OnTriggerEnter(engine::Collider* other) { Report(other, true); }

void CharacterEyeView::OnTriggerExit(engine::Collider* other) { Report(other, false); }

void CharacterEyeView::Report(engine::Collider* other, bool entered) {
  if (!characterView || !other) return;
  const int entity = characterView->GetEntity();
  // A body that is not in the match (an opponent before it is spawned) sees nothing.
  if (entity == engine::ecs::kNoEntity) return;
  CharacterEye& eye = characterView->ecsWorld->Get<CharacterEye>(entity);
  (entered ? eye.enterColliders : eye.exitColliders).emplace_back(other);
}

void CharacterEyeView::OnCloned(const engine::CloneMap& map) { characterView = map.Remap(characterView); }

}  // namespace Client
