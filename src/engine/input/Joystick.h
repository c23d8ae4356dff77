#pragma once
#include <optional>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace engine {

// The floating on-screen joystick: a press on the game area (not taken by the UI) puts its
// centre under the finger, dragging moves the knob, and the direction is the drag divided by
// the radius, at most length 1, with +x right and +y up the screen. Released, it reads (0, 0).
// WASD, the arrow keys and a gamepad's left stick steer the same direction while no finger
// does. A scripted direction (headless runs, tests) overrides everything while set.
class Joystick {
 public:
  // The joystick the frame's input drives (SceneData points at it).
  static Joystick& Main();

  // The steering direction, length 0..1.
  glm::vec2 direction() const;
  // True while a press of the game area steers it (the UI draws the ring then).
  bool isActive() const;
  // Screen pixels: where the press started and where the knob is (at most `radius` away).
  glm::vec2 center() const { return center_; }
  glm::vec2 knob() const { return knob_; }
  // The drag length that gives a full direction, in screen pixels.
  float radiusPixels() const;

  float radius = 0;              // pixels; 0: radiusFraction of the shorter screen side
  float radiusFraction = 0.12f;
  float stickDeadZone = 0.2f;    // gamepad stick travel that reads as rest
  // When off, presses do not grab the joystick and the direction reads (0, 0).
  bool enabled = true;

  // Overrides the direction (capped at length 1) until cleared with nullopt.
  void SetScriptedDirection(std::optional<glm::vec2> direction);
  // The scripted direction in force (a recording notes its changes), and the same set back
  // bit for bit, without capping again (a playback).
  std::optional<glm::vec2> scriptedDirection() const { return scripted_; }
  void RestoreScriptedDirection(std::optional<glm::vec2> direction);

  // Frame steps, called by Input::BeginFrame for Main (call them directly on other instances).
  // One pointer event of the frame, in order.
  void OnPointer(const PointerEvent& event);
  // After the frame's events: the direction from the finger, else the keys, else the stick.
  void UpdateDirection(bool keysLeft, bool keysRight, bool keysUp, bool keysDown, glm::vec2 stick);
  // Lets go without a release event (focus loss, tests).
  void Release();

 private:
  glm::vec2 DragDirection() const;

  bool active_ = false;
  int button_ = 0;
  glm::vec2 center_{0};
  glm::vec2 knob_{0};
  glm::vec2 direction_{0};
  std::optional<glm::vec2> scripted_;
};

}  // namespace engine
