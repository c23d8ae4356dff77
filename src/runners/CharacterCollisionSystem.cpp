#include "runners/CharacterCollisionSystem.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/sdk/Haptics.h"
#include "frame/SceneData.h"
#include "match/MatchComponents.h"
#include "runners/CharacterPickUpView.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/TransformExtension.h"
#include "sound/SoundComponents.h"

namespace Client::Systems {

void CharacterCollisionSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _runners = &world->Filter<Character, TriggerEvent>().End();
}

void CharacterCollisionSystem::Run() {
  for (const engine::ecs::Entity a : *_runners) {
    // The contacts are read by index: handling one may add components elsewhere, never to
    // this list (physics appends to it only between pipeline runs).
    const auto& enter = world->Get<TriggerEvent>(a).enter;
    for (size_t i = 0; i < enter.size(); ++i) {
      engine::Collider* other = enter[i].get();
      if (!other) continue;  // destroyed since the contact
      const engine::GameObject* object = other->gameObject();
      if (object->CompareTag(kTagBox)) {
        world->Get<CharacterAddBoxCmd>(a).transforms.emplace_back(object->transform());
      } else if (object->CompareTag(kTagPickUp)) {
        OnRunnerContact(a, *other);
      } else if (object->CompareTag(kTagCrown)) {
        if (object->activeSelf()) _crownContacts.push_back({a, other});
      }
    }
  }
  AwardCrowns();
}

void CharacterCollisionSystem::OnRunnerContact(engine::ecs::Entity a, engine::Collider& other) {
  if (!_sceneData) return;
  const Character& runnerA = world->Get<Character>(a);
  const CharacterView* viewA = runnerA.view;
  if (!viewA || other.gameObject() == viewA->gameObject() || world->Has<DieFlag>(a)) return;
  const auto* pickUp = other.gameObject()->GetComponent<CharacterPickUpView>();
  if (!pickUp || !pickUp->characterView) return;
  const engine::ecs::Entity b = pickUp->characterView->GetEntity();
  const Character* runnerB = b == engine::ecs::kNoEntity ? nullptr : world->TryGet<Character>(b);
  if (!runnerB || b == a) return;

  // Each side sees the other's trigger: the meeting is handled once, from the poorer side.
  const int countA = runnerA.boxCount;
  const int countB = runnerB->boxCount;
  if (countA >= countB) return;

  engine::ecs::Entity loser = b;
  int amount = 0;
  switch (_sceneData->characterCollisionDelBlockType) {
    case CharacterCollisionDelBlockType::Aling:
      amount = countB - countA;
      break;
    case CharacterCollisionDelBlockType::TakeAway:
      amount = countA;
      break;
    case CharacterCollisionDelBlockType::TakeAway2:
      if (std::abs(countB - countA) <= _sceneData->characterCollisionDelBlockConfig.takeAway2Treshold) return;
      loser = a;
      amount = countA;
      break;
    default:
      return;
  }
  CharacterDelBoxCmd& del = world->Get<CharacterDelBoxCmd>(loser);
  del.side = _sceneData->characterSideDelBlock;
  del.amount = amount;
  const CharacterView* loserView = world->Get<Character>(loser).view;
  if (amount > 0 && loserView)
    EcsSoundExtension::PlaySoundAt(*world, SoundId::BlocksKnockedOff, loserView->transform()->position());

  if (world->Has<Player>(a) || world->Has<Player>(b)) PlayCollisionFeedback(a, b);
}

void CharacterCollisionSystem::PlayCollisionFeedback(engine::ecs::Entity a, engine::ecs::Entity b) {
  for (const engine::ecs::Entity e : {a, b}) {
    const Character& runner = world->Get<Character>(e);
    engine::ParticleSystem* fx = runner.view ? runner.view->collisionFx : nullptr;
    if (!fx) continue;
    TransformExtension::SetPositionY(fx->transform(), runner.prevGroundPosition.y);
    fx->Play();
  }
  engine::Haptics::MediumTap();
}

// Every runner that reached the crown in this frame is a candidate, and the one nearest to
// it takes it: it is the one that got there first, as far as a frame can tell. The order in
// which the runners' contacts happen to be listed decides nothing. Should two be exactly as
// near, an opponent takes it (a loss overrides a win reported in the same frame).
void CharacterCollisionSystem::AwardCrowns() {
  while (!_crownContacts.empty()) {
    engine::Collider* crown = _crownContacts.front().crown;
    const glm::vec3 at = crown->transform()->position();
    engine::ecs::Entity best = engine::ecs::kNoEntity;
    float bestDistance = 0;
    for (const CrownContact& contact : _crownContacts) {
      if (contact.crown != crown) continue;
      const float distance = glm::distance(ReachPoint(contact.runner), at);
      if (best == engine::ecs::kNoEntity || distance < bestDistance - kCrownTie ||
          (std::abs(distance - bestDistance) <= kCrownTie && world->Has<Player>(best) &&
           !world->Has<Player>(contact.runner))) {
        best = contact.runner;
        bestDistance = distance;
      }
    }
    OnCrownContact(best, *crown);
    std::erase_if(_crownContacts, [crown](const CrownContact& c) { return c.crown == crown; });
  }
}

// Where a runner touches things: its pick-up trigger, else its body.
glm::vec3 CharacterCollisionSystem::ReachPoint(engine::ecs::Entity runner) const {
  const CharacterView* view = world->Get<Character>(runner).view;
  if (!view) return glm::vec3(std::numeric_limits<float>::max());
  const engine::Transform* reach = view->pickUpTransform ? view->pickUpTransform : view->transform();
  return reach->position();
}

void CharacterCollisionSystem::OnCrownContact(engine::ecs::Entity a, engine::Collider& crown) {
  if (world->Has<Player>(a)) {
    world->Get<GameWinCmd>(world->NewEntity());
  } else {
    world->Get<GameFailCmd>(world->NewEntity());
  }
  Character& runner = world->Get<Character>(a);
  runner.isWinner = true;
  if (runner.view && runner.view->animator) runner.view->animator->SetTrigger("dance");
  // Hidden, it is found by no later contact.
  crown.gameObject()->SetActive(false);
  EcsSoundExtension::PlaySound(*world, SoundId::CrownGrab);
}

}  // namespace Client::Systems
