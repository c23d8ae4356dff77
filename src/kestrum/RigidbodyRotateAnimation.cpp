#include "kestrum/RigidbodyRotateAnimation.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Time.h"

namespace Client {

// The increment multiplies from the right: it turns the body about its own axes.
void RigidbodyRotateAnimation::FixedUpdate() {
  if (!rb) return;
  rb->MoveRotation(rb->rotation() * engine::EulerToQuat(speed * engine::Time::fixedDeltaTime));
}

}  // namespace Client
