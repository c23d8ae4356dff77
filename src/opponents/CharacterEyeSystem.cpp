#include "opponents/CharacterEyeSystem.h"

#include <algorithm>
#include <limits>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "opponents/CharacterEye.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client::Systems {

namespace {

// The runner whose pick-up trigger `collider` is, unless it is the seeing runner itself (its
// own body or its own pick-up trigger) or not a runner's trigger at all.
CharacterView* OtherRunner(const engine::Collider* collider, const CharacterView* self) {
  if (!collider) return nullptr;  // destroyed since it was reported
  const engine::GameObject* object = collider->gameObject();
  if (self && object == self->gameObject()) return nullptr;
  const CharacterPickUpView* pickUp = object->GetComponent<CharacterPickUpView>();
  if (!pickUp || !pickUp->characterView || pickUp->characterView == self) return nullptr;
  return pickUp->characterView;
}

}  // namespace

void CharacterEyeSystem::Inject(const engine::ecs::Injector&) {
  _filter = &world->Filter<Character, CharacterEye>().End();
}

void CharacterEyeSystem::Run() {
  for (const engine::ecs::Entity e : *_filter) {
    const Character& character = world->Get<Character>(e);
    CharacterEye& eye = world->Get<CharacterEye>(e);
    TakeEntered(character, eye);
    TakeLeft(character, eye);
    ChooseNearest(character, eye);
  }
}

void CharacterEyeSystem::TakeEntered(const Character& character, CharacterEye& eye) {
  for (const auto& collider : eye.enterColliders)
    if (CharacterView* runner = OtherRunner(collider.get(), character.view)) eye.targets.emplace_back(runner);
  eye.enterColliders.clear();
}

void CharacterEyeSystem::TakeLeft(const Character& character, CharacterEye& eye) {
  for (const auto& collider : eye.exitColliders) {
    const CharacterView* runner = OtherRunner(collider.get(), character.view);
    if (!runner) continue;
    const auto it = std::find_if(eye.targets.begin(), eye.targets.end(),
                                 [runner](const engine::Ref<CharacterView>& t) { return t.get() == runner; });
    if (it != eye.targets.end()) eye.targets.erase(it);
  }
  eye.exitColliders.clear();
  // A runner whose body was destroyed cannot be seen any more, even if its exit came too late
  // to name it.
  std::erase_if(eye.targets, [](const engine::Ref<CharacterView>& t) { return !t; });
}

// The nearest runner in sight; of equally near ones the earliest seen.
void CharacterEyeSystem::ChooseNearest(const Character& character, CharacterEye& eye) {
  if (eye.targets.empty() || !character.view) {
    eye.hasTarget = false;
    return;
  }
  const glm::vec3 self = character.view->transform()->position();
  CharacterView* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (const auto& target : eye.targets) {
    const float distance = glm::distance(target->transform()->position(), self);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = target.get();
    }
  }
  eye.hasTarget = nearest != nullptr;
  if (nearest) eye.target = nearest;
}

}  // namespace Client::Systems
