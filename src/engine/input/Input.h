#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Key.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

enum class PointerPhase { Down, Move, Up };

// One change of the pointer (mouse or touch), in screen pixels (see engine/core/Screen.h).
struct PointerEvent {
  PointerPhase phase = PointerPhase::Move;
  glm::vec2 position{0};
  int button = 0;       // 0: primary (left button, touch), 1: right, 2: middle
  bool overUi = false;  // the press landed on a UI graphic, so the game area does not get it
};

// One queued change of the input, as a frame applies it: what a recording stores and a
// playback hands back.
struct InputEvent {
  enum class Type { KeyDown, KeyUp, Pointer, Stick, ReleaseAll };
  InputEvent() = default;
  explicit InputEvent(Type t) : type(t) {}
  Type type = Type::KeyDown;
  Key key = Key::Unknown;  // KeyDown, KeyUp
  PointerEvent pointer;    // Pointer (overUi is not used)
  glm::vec2 stick{0};      // Stick: the gamepad's left stick
};

// Keyboard, pointer and gamepad state of the current frame.
//
// Events arrive at any time (the window backend forwards SDL events, tests and headless runs
// feed them) and are queued; BeginFrame turns the queue into this frame's state, in arrival
// order, so a press and a release within one frame are both seen. BeginFrame runs once per
// frame of the game clock: the frame loop's input phase calls it, and every query calls it
// too, so input works even where nothing installed the loop hook.
class Input {
 public:
  // Called for each pointer event of a frame, in order, before the joystick sees it; returns
  // true when the UI took the press (the UI installs itself here).
  using PointerHandler = std::function<bool(const PointerEvent&)>;

  // Feeding -----------------------------------------------------------------------------
  // Queues what SDL reports: keys, mouse, game controllers (opened on connection; their B
  // button reports as Escape), focus loss.
  static void HandleEvent(const SDL_Event& event);
  static void FeedKeyDown(Key key);
  static void FeedKeyUp(Key key);
  // Down and up in the same frame: GetKeyDown is true for that frame, GetKey is not.
  static void FeedKeyPress(Key key);
  static void FeedPointerDown(glm::vec2 position, int button = 0);
  static void FeedPointerMove(glm::vec2 position);
  static void FeedPointerUp(glm::vec2 position, int button = 0);
  // Press and release of the primary button at one point, in the same frame.
  static void FeedTap(glm::vec2 position);
  // Press at `from`, move to `to` in `frames` equal steps (one per frame, the first move in the
  // same frame as the press); the pointer stays down until FeedPointerUp.
  static void FeedDrag(glm::vec2 from, glm::vec2 to, int frames = 1);
  // The gamepad's left stick as if a controller reported it: x right, y up, each -1..1.
  static void FeedGamepadStick(glm::vec2 stick);
  // Runs `feed` when the frame `framesAhead` frames after the coming one begins (0: the coming
  // frame), before that frame's events are applied. For scripted headless runs.
  static void Schedule(int framesAhead, std::function<void()> feed);

  // Frame --------------------------------------------------------------------------------
  // Applies the queued events as this frame's input; does nothing when already done this frame.
  static void BeginFrame();
  // Forgets every key, pointer, gamepad and queued event and the frame mark (test fixtures).
  static void Reset();
  static void SetPointerHandler(PointerHandler handler);

  // Recording and playback --------------------------------------------------------------
  // `recorder` sees the events of every frame as the frame applies them (also an empty list),
  // after the scheduled feeds ran; null stops it.
  using FrameRecorder = std::function<void(const std::vector<InputEvent>& events)>;
  static void SetRecorder(FrameRecorder recorder);
  // While set, every frame applies what `source` returns instead of the queued events, which
  // are dropped: a playback drives the game and the live keyboard and mouse do not. Null
  // gives the input back.
  using FrameSource = std::function<std::vector<InputEvent>()>;
  static void SetPlaybackSource(FrameSource source);

  // Keyboard -----------------------------------------------------------------------------
  // True in the frame the key went down.
  static bool GetKeyDown(Key key);
  // True while the key is held.
  static bool GetKey(Key key);
  // True in the frame the key went up.
  static bool GetKeyUp(Key key);

  // Pointer ------------------------------------------------------------------------------
  static glm::vec2 pointerPosition();
  static bool GetPointer(int button = 0);
  static bool GetPointerDown(int button = 0);
  static bool GetPointerUp(int button = 0);
  // This frame's pointer events in order (with the UI's overUi marks).
  static const std::vector<PointerEvent>& PointerEvents();

  // Gamepad ------------------------------------------------------------------------------
  // The left stick (x right, y up), without dead zone; (0, 0) without a gamepad.
  static glm::vec2 gamepadStick();
  // The open game controller, or null (then rumble is silent).
  static _SDL_GameController* GameController();
};

}  // namespace engine
