/*
 * Works out one steering direction from a script, an on-screen drag, keys or a gamepad stick.
 * OnPointer tracks a single press as a centre and a knob, and UpdateDirection then picks the
 * source and stores direction_. For the main joystick Input::BeginFrame makes both calls in that
 * order, and reading it triggers that turnover first; other instances must be driven by their
 * owner.
 */
#include "engine/input/Joystick.h"

#include <algorithm>

#include "engine/core/Screen.h"

namespace engine {
namespace {

// (3, 4) has length 5 and becomes (0.6, 0.8). A zero vector is returned as is, so nothing is
// divided by zero.
glm::vec2 CapLength(glm::vec2 v, float maxLength = 1.0f) {
  const float length = glm::length(v);
  return length > maxLength ? v * (maxLength / length) : v;
}

// A radial dead zone: small stick travel reads as rest, the rest is rescaled to 0..1.
glm::vec2 ApplyDeadZone(glm::vec2 stick, float deadZone) {
  const float length = glm::length(stick);
  if (length <= deadZone || length <= 0) return glm::vec2(0);
  // With a dead zone of 0.2, a travel of 0.6 gives 0.4 / 0.8 = 0.5, so output starts from 0 at the
  // edge without a jump.
  const float scaled = std::min((length - deadZone) / (1.0f - deadZone), 1.0f);
  return stick * (scaled / length);
}

}  // namespace

Joystick& Joystick::Main() {
  static Joystick joystick;
  return joystick;
}

glm::vec2 Joystick::direction() const {
  if (this == &Main()) Input::BeginFrame();
  return enabled ? direction_ : glm::vec2(0);
}

bool Joystick::isActive() const {
  if (this == &Main()) Input::BeginFrame();
  return enabled && active_;
}

float Joystick::radiusPixels() const {
  if (radius > 0) return radius;
  const float shorter = static_cast<float>(std::min(Screen::width, Screen::height));
  // A fraction of 0.1 on a 1920x1080 screen gives 108. The minimum of 1 keeps DragDirection from
  // dividing by zero.
  return std::max(radiusFraction * shorter, 1.0f);
}

void Joystick::SetScriptedDirection(std::optional<glm::vec2> d) {
  RestoreScriptedDirection(d ? std::optional<glm::vec2>(CapLength(*d)) : std::nullopt);
}

// Takes the value uncapped and makes it readable at once, without waiting for the next
// UpdateDirection.
void Joystick::RestoreScriptedDirection(std::optional<glm::vec2> d) {
  scripted_ = d;
  if (scripted_) direction_ = *scripted_;
}

void Joystick::OnPointer(const PointerEvent& event) {
  switch (event.phase) {
    case PointerPhase::Down:
      if (active_ || !enabled || event.overUi || event.button != 0) return;
      active_ = true;
      button_ = event.button;
      center_ = event.position;
      knob_ = event.position;
      break;
    case PointerPhase::Move:
      if (!active_) return;
      knob_ = center_ + CapLength(event.position - center_, radiusPixels());
      break;
    case PointerPhase::Up:
      if (!active_ || event.button != button_) return;
      Release();
      break;
  }
}

glm::vec2 Joystick::DragDirection() const {
  const glm::vec2 drag = knob_ - center_;
  // Screen y grows downward; steering +y is up the screen.
  return CapLength(glm::vec2(drag.x, -drag.y) / radiusPixels());
}

// The order is script, drag, keys, stick. Opposite keys cancel to zero and let the stick through;
// a diagonal is normalised to about (0.71, 0.71), so it is no faster than a straight line.
void Joystick::UpdateDirection(bool keysLeft, bool keysRight, bool keysUp, bool keysDown, glm::vec2 stick) {
  if (scripted_) {
    direction_ = *scripted_;
  } else if (active_) {
    direction_ = DragDirection();
  } else {
    const glm::vec2 keys(static_cast<float>(keysRight) - static_cast<float>(keysLeft),
                         static_cast<float>(keysUp) - static_cast<float>(keysDown));
    if (keys != glm::vec2(0)) {
      direction_ = glm::normalize(keys);
    } else {
      direction_ = ApplyDeadZone(CapLength(stick), stickDeadZone);
    }
  }
}

void Joystick::Release() {
  active_ = false;
  knob_ = center_;
  direction_ = scripted_ ? *scripted_ : glm::vec2(0);
}

}  // namespace engine
