/*
 * Stops the agent and root motion first, as either could work against the tween that then lowers
 * the body.
 */
#include "opponents/EnemySink.h"

#include "engine/anim/Tween.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/Transform.h"
#include "runners/CharacterAnimatorMove.h"
#include "runners/CharacterView.h"

namespace Client {

void EnemySink::Start(CharacterView& view) {
  if (view.navAgent) view.navAgent->SetEnabled(false);
  if (view.animatorMove) view.animatorMove->moveType = CharacterAnimatorMove::MoveType::None;
  engine::Transform* body = view.transform();
  engine::Tween::Move(body, body->position() - glm::vec3(0, kSinkDepth, 0), kSinkSeconds);
  // The delay equals the tween's length, so the body stays active until it is down.
  view.SetActive(kSinkSeconds, false);
}

}  // namespace Client
