#include "kestrum/RotateAnimation.h"

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace Kestrum::Animations {

// The smoothed frame time keeps the spin even when single frames stall.
void RotateAnimation::LateUpdate() { transform()->Rotate(speed * engine::Time::smoothDeltaTime, engine::Space::Self); }

}  // namespace Kestrum::Animations
