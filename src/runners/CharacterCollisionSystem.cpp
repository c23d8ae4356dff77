#include "runners/CharacterCollisionSystem.h"

#include <cstdlib>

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
        OnCrownContact(a, *other);
      }
    }
  }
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

void CharacterCollisionSystem::OnCrownContact(engine::ecs::Entity a, engine::Collider& crown) {
  // The first runner to reach the crown takes it; one arriving later in the same frame
  // finds it gone, as it would a frame later.
  if (!crown.gameObject()->activeSelf()) return;
  if (world->Has<Player>(a)) {
    world->Get<GameWinCmd>(world->NewEntity());
  } else {
    world->Get<GameFailCmd>(world->NewEntity());
  }
  Character& runner = world->Get<Character>(a);
  runner.isWinner = true;
  if (runner.view && runner.view->animator) runner.view->animator->SetTrigger("dance");
  crown.gameObject()->SetActive(false);
}

}  // namespace Client::Systems
