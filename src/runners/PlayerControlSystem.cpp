/*
 * Builds the player's runner on the body found in SceneData, then turns joystick input into a
 * heading and a "run" flag. Init attaches the components that the filter of Run looks for, so
 * steering lasts until PlayerControl is removed. Elimination arrives as a DieFlag and is answered
 * once, with Player::isHandledDie as the memory between frames.
 */
#include "runners/PlayerControlSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/input/Input.h"
#include "frame/DevShortcuts.h"
#include "engine/input/Joystick.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "frame/SceneData.h"
#include "hats/SkinService.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/RunnerPalette.h"

namespace Client::Systems {

void PlayerControlSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _skinService = in.Get<SkinService>();
  _players = &world->Filter<Player, Character, PlayerControl>().End();
}

void PlayerControlSystem::Init() {
  CharacterView* view = _sceneData ? _sceneData->playerView : nullptr;
  if (!view) {
    engine::Log::Error("Player| the level has no player view");
    return;
  }
  const engine::ecs::Entity player = world->NewEntity();
  view->SetEntity(*world, player);

  Character& character = world->Get<Character>(player);
  character.view = view;
  character.blockMaterial = RunnerPalette::PlayerLook(view->colorBlockMaterial);

  // The saved hat id serves as a child index under hatsParent, so an id outside the child range
  // leaves the hats as they are.
  if (_skinService && _skinService->HasCurrentHat() && view->hatsParent) {
    const int hat = _skinService->currentHatId;
    if (hat >= 0 && hat < view->hatsParent->childCount()) view->hatsParent->GetChild(hat)->gameObject()->SetActive(true);
  }

  // Get attaches a component that the entity lacks, so these calls matter although their results
  // are dropped.
  world->Get<Player>(player);
  world->Get<PlayerControl>(player);
  world->Get<Character_GroundCheck>(player);

  world->Get<Nickname>(world->NewEntity()).transform = view->nicknameTransform;
}

void PlayerControlSystem::Run() {
  for (const engine::ecs::Entity e : *_players) {
    Player& player = world->Get<Player>(e);
    const bool dead = world->Has<DieFlag>(e);
    glm::vec2 direction(0);
    // Once isHandledDie is set, neither branch runs again: the sink is not restarted and direction
    // stays zero.
    if (!player.isHandledDie && dead) {
      player.isHandledDie = true;
      SinkBody(e);
    } else if (!player.isHandledDie && _sceneData && _sceneData->joystick) {
      direction = _sceneData->joystick->direction();
    }

    CharacterView* view = world->Get<Character>(e).view;
    if (!view) continue;
    bool run = false;
    // A deflection of (0.1, 0.05) gives 0.0125 and stands still; (0.2, 0) gives 0.04 and runs.
    // Below the threshold the body keeps its last heading.
    if (glm::dot(direction, direction) > kDeadZoneSqr && !dead) {
      // The joystick's up is world +z, its right world +x.
      view->transform()->SetRotation(engine::LookRotation(glm::vec3(direction.x, 0, direction.y)));
      run = true;
    }
    // Written every frame, also with false, so that releasing the stick or being eliminated ends
    // the run animation.
    if (view->animator) view->animator->SetBool("run", run);
  }
  DropBlocksOnShortcut();
}

void PlayerControlSystem::SinkBody(engine::ecs::Entity e) {
  CharacterView* view = world->Get<Character>(e).view;
  if (!view) return;
  // Root motion and physics are both switched off before the tween starts, because either could
  // move the body against it.
  if (view->animatorMove) view->animatorMove->moveType = CharacterAnimatorMove::MoveType::None;
  if (view->rb) view->rb->SetKinematic(true);
  engine::Transform* body = view->transform();
  engine::Tween::Move(body, body->position() - glm::vec3(0, kSinkDepth, 0), kSinkSeconds);
}

void PlayerControlSystem::DropBlocksOnShortcut() {
  if (!DevShortcuts::KeyDown(engine::Key::Alpha1)) return;
  // The amount is only a request: a runner holding 5 blocks loses 5, not 32. The removal system
  // comes later in the same update.
  for (const engine::ecs::Entity e : *_players) world->Get<CharacterDelBoxCmd>(e).amount = kDropShortcutAmount;
}

}  // namespace Client::Systems
