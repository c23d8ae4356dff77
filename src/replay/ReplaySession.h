#pragma once
// Recording a run of the game and playing one back. A recording notes, frame by frame, what
// the simulation was given: the frame time, the screen size, the input events as the frame
// applied them and the scripted steering of the autoplay bot. A playback hands exactly that
// back, so the same build plays the same run; the outcome of both is compared.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Backend.h"
#include "replay/ReplayFile.h"

namespace Client {

// Watches the level worlds after every frame: when a level is first played, when its race
// is decided and how, and where the runners stand.
class OutcomeWatcher {
 public:
  void AfterFrame(std::int64_t frame);
  // The matches so far (a match still running is "unfinished", with the runners as they
  // stand) and the runners at `frame`.
  ReplayOutcome Outcome() const;

 private:
  std::vector<ReplayMatch> matches_;
  const void* levelData_ = nullptr;  // the SceneData of the level being watched (identity only)
  bool decided_ = false;
  std::int64_t frame_ = 0;
  std::vector<ReplayRunner> runnersNow_;
};

// The runners of the active level, the player first, then the opponents in spawn order.
std::vector<ReplayRunner> CurrentRunners();

// Records a run. Install it before the first frame; it stays the input's recorder until it
// is destroyed.
class ReplayRecorder {
 public:
  explicit ReplayRecorder(ReplayHeader header);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // The level the run starts at, once the save is loaded (before the first frame).
  void SetStartLevel(int level);
  // Also writes the recording to `path` as it goes (the outcome at Finish).
  bool StreamTo(const std::string& path, std::string& error);
  // A frame begins with step `dt` (the backend's), on the screen as it is now.
  void BeginFrame(float dt);
  void AfterFrame();
  // The whole file as it would be if the run ended now.
  std::string Text() const;
  // Writes Text() to `path` through a temporary file.
  bool SaveTo(const std::string& path, std::string& error) const;
  // Ends the streamed file with the outcome.
  bool Finish(std::string& error);
  std::int64_t frame() const { return frame_; }
  ReplayOutcome Outcome() const;

  // The recorder of the running game, or null (the results screen saves through it).
  static ReplayRecorder* Active();

 private:
  void OnInput(const std::vector<engine::InputEvent>& events);
  void FlushLine();

  ReplayHeader header_;
  std::string text_;  // header and the finished frame lines
  ReplayLine line_;   // the current frame's
  bool lineHasContent_ = false;
  std::int64_t frame_ = 0;
  float lastDt_ = -1;
  ReplayScreen lastScreen_;
  std::optional<glm::vec2> lastSteer_;
  std::ofstream stream_;
  std::string streamPath_;
  OutcomeWatcher watcher_;
  int inputHook_ = 0;
};

// Plays a replay or a script back: call BeginFrame in place of the backend's step.
class ReplayPlayer {
 public:
  // Frames a script may wait for a widget before it fails.
  static constexpr int kWaitLimitFrames = 600;
  // Frames a script runs on after its last line, so what it did can show.
  static constexpr int kScriptTailFrames = 30;

  explicit ReplayPlayer(Replay replay);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // Starts the next frame: its step in `dt`; the screen is set as recorded. False once the
  // recording is over (or a script failed).
  bool BeginFrame(float& dt);
  void AfterFrame() { watcher_.AfterFrame(frame_); }
  // Puts the recorded screen size back (after a window set its own).
  void ApplyScreen() const;
  std::int64_t frame() const { return frame_; }
  // The frame count of the recording (a script's: known only once it ran).
  std::int64_t lastFrame() const;
  bool over() const;
  const std::string& failure() const { return failure_; }
  const Replay& replay() const { return replay_; }
  ReplayOutcome Outcome() const;

 private:
  struct Release {
    std::int64_t frame;
    engine::InputEvent event;
  };
  std::vector<engine::InputEvent> TakeInput();
  // Applies the lines due this frame; stops at a line that waits for a widget.
  void RunDueLines();
  bool ApplyLine(const ReplayLine& line);

  Replay replay_;
  size_t next_ = 0;              // the next line to apply
  std::int64_t frame_ = 0;
  std::int64_t anchor_ = 0;      // the frame the last line was applied (relative lines count from it)
  std::int64_t waitingSince_ = -1;
  std::int64_t scriptEnd_ = -1;  // the frame a script's last line was applied
  float dt_ = 1.0f / 60;
  ReplayScreen screen_;
  std::vector<engine::InputEvent> input_;
  std::vector<Release> releases_;
  std::string failure_;
  OutcomeWatcher watcher_;
  int inputHook_ = 0;
};

// A backend around another one: everything but the frame's start goes to the inner one.
class WrappingBackend : public engine::Backend {
 public:
  explicit WrappingBackend(std::unique_ptr<engine::Backend> inner) : inner_(std::move(inner)) {}
  bool Open(std::string& error) override { return inner_->Open(error); }
  void EndFrame() override { inner_->EndFrame(); }
  bool SaveScreenshot(const std::string& path, std::string& error) override {
    return inner_->SaveScreenshot(path, error);
  }
  bool IsHeadless() const override { return inner_->IsHeadless(); }
  std::string Failure() const override { return inner_->Failure(); }
  engine::Backend& inner() { return *inner_; }

 protected:
  std::unique_ptr<engine::Backend> inner_;
};

// A backend that records what its inner backend gives.
class RecordingBackend : public WrappingBackend {
 public:
  RecordingBackend(std::unique_ptr<engine::Backend> inner, ReplayRecorder& recorder)
      : WrappingBackend(std::move(inner)), recorder_(recorder) {}
  bool BeginFrame(float& dt) override;

 private:
  ReplayRecorder& recorder_;
};

// A backend whose frames come from a replay; the inner backend only shows them.
class PlaybackBackend : public WrappingBackend {
 public:
  PlaybackBackend(std::unique_ptr<engine::Backend> inner, ReplayPlayer& player)
      : WrappingBackend(std::move(inner)), player_(player) {}
  bool BeginFrame(float& dt) override;

 private:
  ReplayPlayer& player_;
};

// Where a script tap lands: the centre of the shown widget of that name that a tap there
// would reach (not covered by another), or nullopt; without `needTappable` any shown one.
std::optional<glm::vec2> FindWidget(const std::string& name, bool needTappable);
// Whether a widget of that name is shown (with a label showing `text` on it or inside it,
// unless `text` is empty).
bool WidgetShown(const std::string& name, const std::string& text);

}  // namespace Client
