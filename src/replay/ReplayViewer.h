#pragma once
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "replay/ReplaySession.h"

namespace engine {
class WindowBackend;
}

namespace Client {

// Shows a replay in the window, with the viewer's own keys (the game gets only the recorded
// input): Space pauses and resumes, "." steps one frame while paused, 1, 2 and 4 set the
// speed, F frees the camera (WASD or the arrows move it, Q and E lower and raise it, a right
// drag turns it; F again follows the game's camera), Escape or closing the window ends it.
// A run of several matches (a saved session) opens at its last match.
// The free camera only draws: the game's camera, which the simulation reads, is put back
// after every picture.
class ReplayViewer {
 public:
  ReplayViewer(engine::WindowBackend& window, ReplayPlayer& player) : window_(window), player_(player) {}
  // Runs until the window is closed; the last frame stays on view once the replay is over
  // (a script ends with its last frame).
  // Returns 1 when the window cannot open, else 0.
  int Run();

  // A viewer key, as if pressed (SDL key code).
  void Press(int keycode) { OnKey(keycode); }
  // Puts the free camera at `position`, turned `yaw` degrees about up and tipped `pitch` up.
  void SetFreePose(glm::vec3 position, float yaw, float pitch) {
    freePosition_ = position;
    yaw_ = yaw;
    pitch_ = pitch;
  }
  // Called after every picture (tests drive the viewer from here).
  std::function<void()> afterPicture;

  // Viewer state, for tests.
  bool paused() const { return paused_; }
  int speed() const { return speed_; }
  bool freeCamera() const { return free_; }

 private:
  int FramesDue(float realSeconds);
  void OnKey(int keycode);
  void MoveFreeCamera(float seconds);
  void SwapCameraIn();
  void SwapCameraOut();
  void UpdateTitle();

  engine::WindowBackend& window_;
  ReplayPlayer& player_;
  bool paused_ = false;
  bool step_ = false;
  bool quit_ = false;
  int speed_ = 1;
  float clock_ = 0;       // real seconds (times the speed) not yet played
  std::int64_t skipTo_ = 0;  // frames up to here run ahead
  float lastDt_ = 1.0f / 60;
  bool free_ = false;
  bool turning_ = false;
  glm::vec3 freePosition_{0};
  float yaw_ = 0, pitch_ = 0;  // degrees
  // The game camera's pose while the free camera draws.
  bool swapped_ = false;
  glm::vec3 savedPosition_{0};
  glm::quat savedRotation_{1, 0, 0, 0};
};

}  // namespace Client
