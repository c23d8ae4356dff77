/*
 * Turns a queue of input events into one consistent state per frame. SDL events and the Feed calls
 * end up in State::pending; BeginFrame clears last frame's edges, runs the due scheduled feeds,
 * takes the queue or the playback list, applies it in order, and passes the pointer events to the
 * UI handler and then the main joystick. The state queries call BeginFrame themselves, and the
 * frame mark makes repeated calls within a frame return at once. Controllers bypass the queue:
 * they are opened and closed as soon as their event arrives.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bitset>
#include <cstdint>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Joystick.h"

namespace engine {
namespace {

constexpr int kPointerButtons = 3;

using RawEvent = InputEvent;  // queued, applied at the next BeginFrame

// One callback waiting for its frame; seq grows with each Schedule call and fixes the running
// order of feeds taken in the same round.
struct ScheduledFeed {
  std::int64_t dueFrame;  // frames of BeginFrame counted by `State::framesBegun`
  long long seq;
  std::function<void()> feed;
};

// All mutable input state sits in this one struct, so Reset can replace it in a single assignment.
struct State {
  std::vector<RawEvent> pending;
  std::vector<ScheduledFeed> scheduled;
  long long nextSeq = 0;
  std::int64_t framesBegun = 0;        // turnovers so far (schedules count in these)
  std::int64_t frameMark = -1;         // Time::frameCount of the last turnover
  // Lets the first turnover run whatever value Time::frameCount has, even one equal to the initial
  // mark.
  bool begunOnce = false;
  bool runningFeeds = false;           // inside a turnover: "the coming frame" is this one

  // held lasts until a release; down and up are edges that live for one turnover.
  std::bitset<kKeyCount> held, down, up;
  glm::vec2 pointer{0};
  bool pointerHeld[kPointerButtons] = {};
  bool pointerDown[kPointerButtons] = {};
  bool pointerUp[kPointerButtons] = {};
  std::vector<PointerEvent> frameEvents;
  glm::vec2 stick{0};

  Input::PointerHandler uiHandler;
  Input::FrameRecorder recorder;
  Input::FrameSource source;
  SDL_GameController* controller = nullptr;
  SDL_JoystickID controllerId = -1;
};

// Built on first use, so input can be fed even during static initialisation.
State& S() {
  static State state;
  return state;
}

bool ValidButton(int button) { return button >= 0 && button < kPointerButtons; }

void Queue(RawEvent e) { S().pending.push_back(std::move(e)); }

void QueuePointer(PointerPhase phase, glm::vec2 position, int button) {
  RawEvent e(RawEvent::Type::Pointer);
  e.pointer.phase = phase;
  e.pointer.position = position;
  e.pointer.button = button;
  Queue(e);
}

void QueueKey(RawEvent::Type type, Key key) {
  if (key == Key::Unknown) return;
  RawEvent e{type};
  e.key = key;
  Queue(e);
}

// SDL numbers the middle button before the right one, while here right is 1 and middle is 2, so
// the values are mapped instead of shifted.
int SdlButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// SDL reports window coordinates; with a pixelScale of 2, (100, 50) becomes (200, 100).
glm::vec2 ToScreenPixels(int x, int y) { return glm::vec2(x, y) * Screen::pixelScale; }

// The clamp matters at one end: -32768 / 32767 is slightly below -1.
float StickAxis(Sint16 value) { return std::clamp(value / 32767.0f, -1.0f, 1.0f); }

void OpenController(int deviceIndex) {
  State& s = S();
  if (s.controller) return;  // one gamepad steers; the others are ignored
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  s.controller = c;
  // The added event names a device index, but later events name the instance id, so that id is
  // kept for comparing.
  s.controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
}

void CloseController(SDL_JoystickID id) {
  State& s = S();
  if (!s.controller || id != s.controllerId) return;
  SDL_GameControllerClose(s.controller);
  s.controller = nullptr;
  s.controllerId = -1;
  // Carries the default stick (0, 0) and is queued behind any motion already waiting, so it has
  // the last word.
  RawEvent e(RawEvent::Type::Stick);
  Queue(e);  // a lost gamepad stops steering
}

// Makes up the release that will not arrive, at the last known position. It joins frameEvents, so
// the UI handler and the joystick see the press end as well.
void ReleasePointer(State& s, int button) {
  if (!s.pointerHeld[button]) return;
  PointerEvent up;
  up.phase = PointerPhase::Up;
  up.position = s.pointer;
  up.button = button;
  s.pointerHeld[button] = false;
  s.pointerUp[button] = true;
  s.frameEvents.push_back(up);
}

void Apply(State& s, const RawEvent& e) {
  switch (e.type) {
    case RawEvent::Type::KeyDown: {
      const int k = static_cast<int>(e.key);
      if (!s.held[k]) s.down[k] = true;  // auto-repeat is not a new press
      s.held[k] = true;
      break;
    }
    case RawEvent::Type::KeyUp: {
      const int k = static_cast<int>(e.key);
      // A release without a held key raises no edge, so a real key-up that follows ReleaseAll is
      // not reported a second time.
      if (s.held[k]) s.up[k] = true;
      s.held[k] = false;
      break;
    }
    case RawEvent::Type::Pointer: {
      const PointerEvent& p = e.pointer;
      // Must come before the next two checks, which index pointerHeld by the button. Moves skip it
      // because their button is not used.
      if (p.phase != PointerPhase::Move && !ValidButton(p.button)) break;
      if (p.phase == PointerPhase::Down && s.pointerHeld[p.button]) break;  // already down
      if (p.phase == PointerPhase::Up && !s.pointerHeld[p.button]) break;   // no press to end
      s.pointer = p.position;
      if (p.phase == PointerPhase::Down) {
        s.pointerHeld[p.button] = true;
        s.pointerDown[p.button] = true;
      } else if (p.phase == PointerPhase::Up) {
        s.pointerHeld[p.button] = false;
        s.pointerUp[p.button] = true;
      }
      s.frameEvents.push_back(p);
      break;
    }
    case RawEvent::Type::Stick:
      s.stick = e.stick;
      break;
    case RawEvent::Type::ReleaseAll:
      // Focus went elsewhere: nothing stays held, or keys and presses would stick.
      for (int k = 0; k < kKeyCount; ++k)
        if (s.held[k]) s.up[k] = true;
      s.held.reset();
      for (int b = 0; b < kPointerButtons; ++b) ReleasePointer(s, b);
      break;
  }
}

void RunDueFeeds(State& s) {
  // A feed may schedule more feeds (also for this frame), so take the due ones in rounds.
  s.runningFeeds = true;
  for (;;) {
    // Moves the due feeds to the tail. With framesBegun at 5 and due frames 5, 7, 5, the 7 stays
    // in front and both 5s are taken. A feed must not keep rescheduling itself 0 frames ahead, or
    // the rounds never end.
    auto it = std::stable_partition(s.scheduled.begin(), s.scheduled.end(),
                                    [&](const ScheduledFeed& f) { return f.dueFrame > s.framesBegun; });
    if (it == s.scheduled.end()) break;
    // Taken out of the list before running, since a feed that calls Schedule appends to
    // s.scheduled and may reallocate it.
    std::vector<ScheduledFeed> due(std::make_move_iterator(it), std::make_move_iterator(s.scheduled.end()));
    s.scheduled.erase(it, s.scheduled.end());
    std::sort(due.begin(), due.end(), [](const ScheduledFeed& a, const ScheduledFeed& b) { return a.seq < b.seq; });
    for (auto& f : due) f.feed();
  }
  s.runningFeeds = false;
}

}  // namespace

void Input::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (!event.key.repeat) QueueKey(RawEvent::Type::KeyDown, KeyFromSdlKeycode(event.key.keysym.sym));
      break;
    case SDL_KEYUP:
      QueueKey(RawEvent::Type::KeyUp, KeyFromSdlKeycode(event.key.keysym.sym));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as mouse events too (SDL synthesises them), so only mouse events count.
      const int button = SdlButtonIndex(event.button.button);
      if (button < 0) break;
      QueuePointer(event.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                   ToScreenPixels(event.button.x, event.button.y), button);
      break;
    }
    case SDL_MOUSEMOTION:
      QueuePointer(PointerPhase::Move, ToScreenPixels(event.motion.x, event.motion.y), 0);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // A gamepad's B is the Back key, as Escape is on a keyboard.
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B && S().controller && event.cbutton.which == S().controllerId)
        QueueKey(event.type == SDL_CONTROLLERBUTTONDOWN ? RawEvent::Type::KeyDown : RawEvent::Type::KeyUp, Key::Escape);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      State& s = S();
      if (!s.controller || event.caxis.which != s.controllerId) break;
      // Start from the latest queued stick value so both axes of one frame combine.
      glm::vec2 stick = s.stick;
      // Apply replaces the whole stick, so an event must carry both axes. If x = 0.5 is queued and
      // y = 0.3 follows, the search from the newest event finds the first, and the second is
      // queued as (0.5, 0.3).
      for (auto it = s.pending.rbegin(); it != s.pending.rend(); ++it)
        if (it->type == RawEvent::Type::Stick) {
          stick = it->stick;
          break;
        }
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        stick.x = StickAxis(event.caxis.value);
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        stick.y = -StickAxis(event.caxis.value);  // SDL's y grows downward
      } else {
        break;
      }
      FeedGamepadStick(stick);
      break;
    }
    case SDL_WINDOWEVENT:
      // Queued like the rest, so presses that arrived before the focus loss are applied first and
      // then released.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Queue(RawEvent(RawEvent::Type::ReleaseAll));
      break;
    default:
      break;
  }
}

void Input::FeedKeyDown(Key key) { QueueKey(RawEvent::Type::KeyDown, key); }
void Input::FeedKeyUp(Key key) { QueueKey(RawEvent::Type::KeyUp, key); }
void Input::FeedKeyPress(Key key) {
  FeedKeyDown(key);
  FeedKeyUp(key);
}

void Input::FeedPointerDown(glm::vec2 position, int button) { QueuePointer(PointerPhase::Down, position, button); }
void Input::FeedPointerMove(glm::vec2 position) { QueuePointer(PointerPhase::Move, position, 0); }
void Input::FeedPointerUp(glm::vec2 position, int button) { QueuePointer(PointerPhase::Up, position, button); }

void Input::FeedTap(glm::vec2 position) {
  FeedPointerDown(position);
  FeedPointerUp(position);
}

// With 4 frames from (0, 0) to (100, 0), the press and the move to 25 are queued now, and the
// moves to 50, 75 and 100 are scheduled 1, 2 and 3 frames after the coming one.
void Input::FeedDrag(glm::vec2 from, glm::vec2 to, int frames) {
  // Zero or negative counts become one step, which also keeps the division below from dividing by
  // zero.
  frames = std::max(frames, 1);
  FeedPointerDown(from);
  for (int i = 1; i <= frames; ++i) {
    const glm::vec2 at = from + (to - from) * (static_cast<float>(i) / frames);
    if (i == 1) {
      FeedPointerMove(at);
    } else {
      Schedule(i - 1, [at] { FeedPointerMove(at); });
    }
  }
}

void Input::FeedGamepadStick(glm::vec2 stick) {
  RawEvent e(RawEvent::Type::Stick);
  // Limits each axis by itself, so a corner such as (1, 1) passes; the joystick caps the length
  // later.
  e.stick = glm::clamp(stick, glm::vec2(-1), glm::vec2(1));
  Queue(e);
}

void Input::Schedule(int framesAhead, std::function<void()> feed) {
  State& s = S();
  // BeginFrame raises framesBegun before the feeds run. With the counter at 10, 0 frames ahead
  // means frame 11 from outside, but frame 10 from within a running feed.
  const std::int64_t coming = s.runningFeeds ? s.framesBegun : s.framesBegun + 1;
  s.scheduled.push_back({coming + std::max(framesAhead, 0), s.nextSeq++, std::move(feed)});
}

void Input::BeginFrame() {
  State& s = S();
  if (s.begunOnce && s.frameMark == Time::frameCount) return;
  s.begunOnce = true;
  // Marked before any callback runs: feeds, the UI handler and the joystick may query input, and
  // those nested BeginFrame calls must return at once.
  s.frameMark = Time::frameCount;
  ++s.framesBegun;

  s.down.reset();
  s.up.reset();
  std::fill(std::begin(s.pointerDown), std::end(s.pointerDown), false);
  std::fill(std::begin(s.pointerUp), std::end(s.pointerUp), false);
  s.frameEvents.clear();

  // Runs before the queue is taken, so what a feed queues is applied in this same frame.
  RunDueFeeds(s);
  // Swap out first: a handler may feed events, which then belong to the next frame.
  std::vector<RawEvent> events;
  events.swap(s.pending);
  if (s.source) events = s.source();
  // Comes after the source, so a recorder running during playback sees the events that are really
  // applied.
  if (s.recorder) s.recorder(events);
  for (const RawEvent& e : events) Apply(s, e);

  Joystick& joystick = Joystick::Main();
  for (PointerEvent& p : s.frameEvents) {
    if (s.uiHandler) {
      const bool taken = s.uiHandler(p);
      // Only presses are marked, and before the joystick sees them, because it refuses a press
      // that is over the UI.
      if (p.phase == PointerPhase::Down) p.overUi = taken;
    }
    joystick.OnPointer(p);
  }
  // Runs on every turnover, even without events, since held keys and the stick keep steering. It
  // follows the pointer loop so that a press or release of this frame already counts.
  joystick.UpdateDirection(s.held[static_cast<int>(Key::A)] || s.held[static_cast<int>(Key::LeftArrow)],
                           s.held[static_cast<int>(Key::D)] || s.held[static_cast<int>(Key::RightArrow)],
                           s.held[static_cast<int>(Key::W)] || s.held[static_cast<int>(Key::UpArrow)],
                           s.held[static_cast<int>(Key::S)] || s.held[static_cast<int>(Key::DownArrow)], s.stick);
}

void Input::Reset() {
  State& s = S();
  // Closed before the state is replaced, as the assignment below drops the only pointer to it kept
  // here.
  if (s.controller) SDL_GameControllerClose(s.controller);
  PointerHandler handler = std::move(s.uiHandler);
  s = State{};
  s.uiHandler = std::move(handler);  // the UI stays installed; input state, recorder and playback go
  Joystick::Main().Release();
  Joystick::Main().SetScriptedDirection(std::nullopt);
}

void Input::SetPointerHandler(PointerHandler handler) { S().uiHandler = std::move(handler); }
void Input::SetRecorder(FrameRecorder recorder) { S().recorder = std::move(recorder); }
void Input::SetPlaybackSource(FrameSource source) { S().source = std::move(source); }

bool Input::GetKeyDown(Key key) {
  BeginFrame();
  return key != Key::Unknown && S().down[static_cast<int>(key)];
}
bool Input::GetKey(Key key) {
  BeginFrame();
  return key != Key::Unknown && S().held[static_cast<int>(key)];
}
bool Input::GetKeyUp(Key key) {
  BeginFrame();
  return key != Key::Unknown && S().up[static_cast<int>(key)];
}

glm::vec2 Input::pointerPosition() {
  BeginFrame();
  return S().pointer;
}
bool Input::GetPointer(int button) {
  BeginFrame();
  return ValidButton(button) && S().pointerHeld[button];
}
bool Input::GetPointerDown(int button) {
  BeginFrame();
  return ValidButton(button) && S().pointerDown[button];
}
bool Input::GetPointerUp(int button) {
  BeginFrame();
  return ValidButton(button) && S().pointerUp[button];
}
// Refers to the live list, which the next turnover clears; copy it to keep events longer.
const std::vector<PointerEvent>& Input::PointerEvents() {
  BeginFrame();
  return S().frameEvents;
}

glm::vec2 Input::gamepadStick() {
  BeginFrame();
  return S().stick;
}

// Needs no BeginFrame, because the controller is set when its event arrives and not at the
// turnover.
_SDL_GameController* Input::GameController() { return S().controller; }

}  // namespace engine
