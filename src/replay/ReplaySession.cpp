/*
 * Records a run frame by frame and plays one back through the same input system. The recorder's
 * backend wrapper begins a line with each frame, the input callback fills it, and the next frame
 * writes it out if anything changed. The player works the other way: it applies the lines that are
 * due before the frame runs and hands their events over when the input system asks. Both carry an
 * outcome watcher that notes matches and runners after each frame, so the two results can be
 * compared. Scripts add widget lookups, which can hold the playback at a line until the interface
 * catches up.
 */
#include "replay/ReplaySession.h"

#include <climits>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Screen.h"
#include "engine/ecs/World.h"
#include "engine/input/Joystick.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Loop.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "frame/EcsStartup.h"
#include "frame/SceneData.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client {
namespace {

// Set by the newest recorder's constructor and cleared by its destructor; not owned here.
ReplayRecorder* activeRecorder = nullptr;

// Borrowed pointers into the active scene, looked up afresh on each call because a scene change
// makes them stale.
struct LevelHandles {
  SceneData* data = nullptr;
  engine::ecs::World* world = nullptr;
  std::string name;
};

// Everything stays null and the name empty when the scene has no "SceneData" root, as in a scene
// that is not a level.
LevelHandles ActiveLevel() {
  LevelHandles out;
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  engine::GameObject* holder = scene ? scene->FindRoot("SceneData") : nullptr;
  if (!holder) return out;
  EcsStartup* startup = holder->GetComponent<EcsStartup>();
  out.data = holder->GetComponent<SceneData>();
  out.world = startup ? startup->world() : nullptr;
  out.name = scene->name();
  return out;
}

// A runner without an entity or a world keeps its position but reports 0 blocks and not out.
ReplayRunner RunnerOf(const CharacterView& view, engine::ecs::World* world) {
  ReplayRunner r;
  r.position = view.transform()->position();
  const int e = view.GetEntity();
  if (world && e >= 0) {
    if (const Character* c = world->TryGet<Character>(e)) r.blocks = c->boxCount;
    r.out = world->Has<DieFlag>(e);
  }
  return r;
}

// Input in the first hook of the frame, so that every frame begins its input (and a
// recording or playback sees it) before anything else of the frame runs.
int HookInputFirst() {
  return engine::Loop::AddHook(engine::LoopPhase::Input, [] { engine::Input::BeginFrame(); }, INT_MIN);
}

// Compares bits, not values: 0.0 and -0.0 count as different and a NaN equals itself. Playback has
// to feed the simulation exactly the recorded bits.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameSteer(const std::optional<glm::vec2>& a, const std::optional<glm::vec2>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (SameFloat(a->x, b->x) && SameFloat(a->y, b->y));
}

ReplayScreen CurrentScreen() { return {{engine::Screen::width, engine::Screen::height}, engine::Screen::pixelScale}; }

}  // namespace

// The player comes first, then the active enemies in child order. Outcomes hold these lists in
// this order, so changing it would make old recordings differ.
std::vector<ReplayRunner> CurrentRunners() {
  std::vector<ReplayRunner> out;
  const LevelHandles level = ActiveLevel();
  if (!level.data) return out;
  if (level.data->playerView) out.push_back(RunnerOf(*level.data->playerView, level.world));
  if (level.data->enemiesParent)
    for (engine::Transform* child : level.data->enemiesParent->children())
      if (const CharacterView* view = child->gameObject()->GetComponent<CharacterView>()) {
        if (child->gameObject()->activeInHierarchy()) out.push_back(RunnerOf(*view, level.world));
      }
  return out;
}

// ---- OutcomeWatcher ----------------------------------------------------------------------

void OutcomeWatcher::AfterFrame(std::int64_t frame) {
  frame_ = frame;
  const LevelHandles level = ActiveLevel();
  runnersNow_ = CurrentRunners();
  if (!level.data || !level.world) return;
  // A new SceneData object means a new level was entered, which opens the next match with this
  // frame as its start.
  if (level.data != levelData_) {
    levelData_ = level.data;
    decided_ = false;
    ReplayMatch m;
    m.level = level.name;
    m.startFrame = frame;
    m.result = "unfinished";
    matches_.push_back(m);
  }
  // After the decision the match is frozen, so its runners stay as they stood on that frame while
  // runnersNow_ keeps moving.
  if (decided_) return;
  ReplayMatch& m = matches_.back();
  // Stored before the race state is looked at, so the deciding frame's own positions are kept, and
  // an undecided match holds those of its last frame.
  m.runners = runnersNow_;
  const engine::ecs::Entity race = level.world->Filter<GameState>().End().First();
  if (race == engine::ecs::kNoEntity) return;
  const GameState& state = level.world->Get<GameState>(race);
  if (state.state != GameState::State::GameOver) return;
  decided_ = true;
  m.decidedFrame = frame;
  m.result = state.isWin ? "win" : "lose";
}

ReplayOutcome OutcomeWatcher::Outcome() const {
  ReplayOutcome o;
  o.matches = matches_;
  o.frames = frame_;
  o.finalRunners = runnersNow_;
  return o;
}

// ---- ReplayRecorder ----------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(ReplayHeader header) : header_(std::move(header)) {
  text_ = HeaderLine(header_);
  lastScreen_ = {header_.screen, header_.pixelScale};
  engine::Input::SetRecorder([this](const std::vector<engine::InputEvent>& events) { OnInput(events); });
  inputHook_ = HookInputFirst();
  activeRecorder = this;
}

ReplayRecorder::~ReplayRecorder() {
  engine::Input::SetRecorder(nullptr);
  engine::Loop::RemoveHook(inputHook_);
  if (activeRecorder == this) activeRecorder = nullptr;
}

ReplayRecorder* ReplayRecorder::Active() { return activeRecorder; }

void ReplayRecorder::SetStartLevel(int level) {
  // Once a frame has begun or a stream is open, the call is silently ignored.
  if (frame_ > 0 || stream_.is_open()) return;  // the header is written already
  header_.level = level;
  text_ = HeaderLine(header_);
}

bool ReplayRecorder::StreamTo(const std::string& path, std::string& error) {
  stream_.open(path, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    error = "cannot write the replay file " + path;
    return false;
  }
  streamPath_ = path;
  // Whatever was gathered so far goes in first, so the stream starts with the header even when it
  // is opened late. The flush puts it in the file at once, and FlushLine appends the rest.
  stream_ << text_;
  stream_.flush();
  return true;
}

void ReplayRecorder::BeginFrame(float dt) {
  // The previous frame's line can be written only now, since its input kept arriving until this
  // point. Doing this after the reset below would lose it.
  FlushLine();
  ++frame_;
  line_ = ReplayLine{};
  line_.frame = frame_;
  // Only changes are written. If frames 2 to 9 bring no input and the same time and screen, the
  // line after frame 1 is that of frame 10.
  if (!SameFloat(dt, lastDt_)) {
    line_.dt = dt;
    lastDt_ = dt;
    lineHasContent_ = true;
  }
  const ReplayScreen screen = CurrentScreen();
  if (!(screen == lastScreen_)) {
    line_.screen = screen;
    lastScreen_ = screen;
    lineHasContent_ = true;
  }
}

void ReplayRecorder::OnInput(const std::vector<engine::InputEvent>& events) {
  if (frame_ == 0) return;  // input outside the recorded frames (start-up)
  line_.events.insert(line_.events.end(), events.begin(), events.end());
  if (!events.empty()) lineHasContent_ = true;
  const std::optional<glm::vec2> steer = engine::Joystick::Main().scriptedDirection();
  if (!SameSteer(steer, lastSteer_)) {
    // The outer optional is set even when steer is empty: that records "cleared", while an unset
    // outer optional means "unchanged".
    line_.steer = steer;
    lastSteer_ = steer;
    lineHasContent_ = true;
  }
}

// Text and stream get the same line, so a save from memory and the streamed file agree. Clearing
// the flag keeps a line from being written twice.
void ReplayRecorder::FlushLine() {
  if (!lineHasContent_) return;
  const std::string line = FrameLine(line_);
  text_ += line;
  if (stream_.is_open()) stream_ << line;
  lineHasContent_ = false;
}

void ReplayRecorder::AfterFrame() { watcher_.AfterFrame(frame_); }

ReplayOutcome ReplayRecorder::Outcome() const { return watcher_.Outcome(); }

std::string ReplayRecorder::Text() const {
  std::string out = text_;
  if (lineHasContent_ && line_.frame <= watcher_.Outcome().frames) out += FrameLine(line_);
  return out + OutcomeLines(Outcome());
}

bool ReplayRecorder::SaveTo(const std::string& path, std::string& error) const {
  // Written beside the target and then renamed, so a failed write leaves an existing file at the
  // path as it was. The inner block closes the stream before the rename.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << Text();
    out.flush();
    if (!out) {
      error = "cannot write " + temporary;
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// Does nothing without an open stream, so a second call after the close is harmless.
bool ReplayRecorder::Finish(std::string& error) {
  if (!stream_.is_open()) return true;
  // Input of a frame the run did not finish (a frame begun as the window closed) is dropped:
  // the outcome ends at the last whole frame.
  if (lineHasContent_ && line_.frame <= watcher_.Outcome().frames) FlushLine();
  lineHasContent_ = false;
  stream_ << OutcomeLines(Outcome());
  stream_.close();
  // Stream errors stay set, so this also catches a line that failed to write earlier in the run.
  if (stream_.fail()) {
    error = "cannot finish the replay file " + streamPath_;
    return false;
  }
  return true;
}

bool RecordingBackend::BeginFrame(float& dt) {
  // The inner backend settles dt first, so the recorded time is the one the game gets. When it
  // returns false, no frame is counted.
  if (!inner_->BeginFrame(dt)) return false;
  recorder_.BeginFrame(dt);
  return true;
}

// ---- ReplayPlayer ------------------------------------------------------------------------

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)) {
  screen_ = {replay_.header.screen, replay_.header.pixelScale};
  engine::Input::SetPlaybackSource([this] { return TakeInput(); });
  inputHook_ = HookInputFirst();
}

ReplayPlayer::~ReplayPlayer() {
  engine::Input::SetPlaybackSource(nullptr);
  engine::Loop::RemoveHook(inputHook_);
}

// The recorded frame count wins, since quiet frames may follow the last line. Next comes the frame
// the last line was applied on, with a tail for scripts. A script still under way gives -1, and a
// recording without an outcome ends at its last line.
std::int64_t ReplayPlayer::lastFrame() const {
  if (replay_.outcome) return replay_.outcome->frames;
  if (scriptEnd_ >= 0) return scriptEnd_ + (replay_.script ? kScriptTailFrames : 0);
  if (replay_.lines.empty()) return replay_.script ? kScriptTailFrames : 0;
  if (replay_.script) return -1;  // known once its waits are over
  return replay_.lines.back().frame;
}

bool ReplayPlayer::over() const {
  if (!failure_.empty()) return true;
  const std::int64_t last = lastFrame();
  // With a last frame of 1000, frame 1000 is still played and the next BeginFrame returns false.
  return last >= 0 && frame_ >= last;
}

ReplayOutcome ReplayPlayer::Outcome() const { return watcher_.Outcome(); }

bool ReplayPlayer::BeginFrame(float& dt) {
  if (over()) return false;
  ++frame_;
  // Due releases are queued before this frame's lines, so a key let go and pressed again on one
  // frame ends up pressed.
  for (auto it = releases_.begin(); it != releases_.end();) {
    if (it->frame <= frame_) {
      input_.push_back(it->event);
      it = releases_.erase(it);
    } else {
      ++it;
    }
  }
  ApplyScreen();  // a script's taps find their widgets on the screen the game lays out for
  RunDueLines();
  // Applied again because a line that just ran may have changed the screen, and this frame must
  // already see it.
  ApplyScreen();
  dt = dt_;
  return failure_.empty();
}

void ReplayPlayer::ApplyScreen() const {
  engine::Screen::width = screen_.size.x;
  engine::Screen::height = screen_.size.y;
  engine::Screen::pixelScale = screen_.pixelScale;
}

// Applies every line that is due, in order, and stops at the first that is too early or still
// waiting. A waiting line is tried again each frame and holds back all lines after it.
void ReplayPlayer::RunDueLines() {
  while (next_ < replay_.lines.size()) {
    const ReplayLine& line = replay_.lines[next_];
    const std::int64_t due = line.relative ? anchor_ + line.frame : line.frame;
    if (due > frame_) return;
    if (!ApplyLine(line)) {
      if (waitingSince_ < 0) waitingSince_ = frame_;
      if (frame_ - waitingSince_ >= kWaitLimitFrames) {
        const std::string& name = line.tap.empty() ? line.waitFor : line.tap;
        failure_ = line.waitGone
                       ? fmt::format("line {}: the widget \"{}\" was still shown after {} frames (frame {})",
                                     line.lineNumber, name, kWaitLimitFrames, frame_)
                       : fmt::format("line {}: no {}widget \"{}\"{} was shown within {} frames (frame {})",
                                     line.lineNumber, line.tap.empty() ? "" : "tappable ", name,
                                     line.waitText.empty() ? "" : " showing \"" + line.waitText + "\"",
                                     kWaitLimitFrames, frame_);
      }
      return;
    }
    waitingSince_ = -1;
    anchor_ = frame_;
    if (++next_ == replay_.lines.size()) scriptEnd_ = frame_;
  }
}

// Returns false before changing anything, so a line that has to wait can be retried whole on the
// next frame.
bool ReplayPlayer::ApplyLine(const ReplayLine& line) {
  // One test covers both waits: a widget not shown holds a plain wait, and a widget still shown
  // holds a waitGone.
  if (!line.waitFor.empty() && WidgetShown(line.waitFor, line.waitText) == line.waitGone) return false;
  std::optional<glm::vec2> tapAt;
  if (!line.tap.empty()) {
    tapAt = FindWidget(line.tap, true);
    if (!tapAt) return false;
  }
  // Time and screen stay in force until a later line changes them.
  if (line.dt) dt_ = *line.dt;
  if (line.screen) screen_ = *line.screen;
  input_.insert(input_.end(), line.events.begin(), line.events.end());
  if (tapAt) {
    engine::InputEvent press(engine::InputEvent::Type::Pointer), release(engine::InputEvent::Type::Pointer);
    press.pointer.phase = engine::PointerPhase::Down;
    release.pointer.phase = engine::PointerPhase::Up;
    press.pointer.position = release.pointer.position = *tapAt;
    // Press and release go into the same frame at the same point, after the line's own events.
    input_.push_back(press);
    input_.push_back(release);
  }
  if (line.steer) engine::Joystick::Main().RestoreScriptedDirection(*line.steer);
  // Keys pressed at frame 10 with a hold of 5 are let go at frame 15. A stick is let go by a stick
  // event with its default values.
  if (line.holdFrames > 0)
    for (const engine::InputEvent& e : line.events) {
      if (e.type == engine::InputEvent::Type::KeyDown) {
        engine::InputEvent up(engine::InputEvent::Type::KeyUp);
        up.key = e.key;
        releases_.push_back({frame_ + line.holdFrames, up});
      } else if (e.type == engine::InputEvent::Type::Stick) {
        releases_.push_back({frame_ + line.holdFrames, engine::InputEvent(engine::InputEvent::Type::Stick)});
      }
    }
  return true;
}

// The swap empties the queue, so each event is handed over once.
std::vector<engine::InputEvent> ReplayPlayer::TakeInput() {
  std::vector<engine::InputEvent> out;
  out.swap(input_);
  return out;
}

bool PlaybackBackend::BeginFrame(float& dt) {
  // The real frame time is thrown away; the game gets the replay's dt, whatever speed the playback
  // runs at.
  float real = 0;
  if (!inner_->BeginFrame(real)) return false;  // the window was closed
  return player_.BeginFrame(dt);
}

std::optional<glm::vec2> FindWidget(const std::string& name, bool needTappable) {
  // The topmost canvas first: a popup's widget before the screen's under it.
  const std::vector<engine::Canvas*> canvases = engine::UiSystem::Canvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    for (engine::UiRect* rect : (*it)->gameObject()->GetComponentsInChildren<engine::UiRect>()) {
      engine::GameObject* go = rect->gameObject();
      if (go->name != name || !go->activeInHierarchy()) continue;
      const glm::vec2 center = rect->screenRect().center();
      if (!needTappable) return center;
      // The tap at the centre must land on this very object. A widget covered there is passed
      // over, and the search goes on with others of the same name.
      if (engine::UiSystem::TapTargetAt(center) == go) return center;
    }
  }
  return std::nullopt;
}

}  // namespace Client

namespace Client {

bool WidgetShown(const std::string& name, const std::string& text) {
  for (engine::Canvas* canvas : engine::UiSystem::Canvases())
    for (engine::UiRect* rect : canvas->gameObject()->GetComponentsInChildren<engine::UiRect>()) {
      engine::GameObject* go = rect->gameObject();
      if (go->name != name || !go->activeInHierarchy()) continue;
      if (text.empty()) return true;
      // The text must match a label exactly. If none does, other widgets of the same name are
      // still tried.
      for (const engine::UiLabel* label : go->GetComponentsInChildren<engine::UiLabel>())
        if (label->text == text) return true;
    }
  return false;
}

}  // namespace Client
