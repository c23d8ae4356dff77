#include "cli/RunGame.h"

#include <algorithm>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <memory>

#include "engine/app/Application.h"
#include "engine/app/WindowBackend.h"
#include "engine/app/StartupMemory.h"
#include "engine/audio/Audio.h"
#include "engine/render/Font.h"
#include "engine/render/Screenshot.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "cli/ScreenDriver.h"
#include "content/GameAssets.h"
#include "content/ContentCatalog.h"
#include "content/ContentCheck.h"
#include "content/GameScenes.h"
#include "content/LevelFile.h"
#include "content/LevelFileWatcher.h"
#include "frame/DevShortcuts.h"
#include "frame/DisplaySettings.h"
#include "sound/SoundSettings.h"
#include "frame/GameSaves.h"
#include "kestrum/SaveBin.h"
#include "kestrum/Service.h"
#include "levels/LevelState.h"
#include "match/AutoplayBot.h"
#include "match/GameSession.h"
#include "replay/ReplayRun.h"
#include "replay/ReplayViewer.h"

namespace Client {
namespace {

constexpr unsigned long long kScreenshotSeed = 1;
// A headless frame lasts one physics step, so every frame steps physics exactly once: the
// game's rules go by game time, not by frames, and nobody watches the frames in between.
const float kHeadlessFrameTime = engine::Time::fixedDeltaTime;
constexpr int kScreenFrameLimit = 60 * 60 * 4;  // four minutes of game time

void OpenLogFile() {
  const std::string dir = engine::DataDirectory::Path();
  if (!dir.empty() && !engine::Log::SetFile(dir + "floodtower.log"))
    std::fprintf(stderr, "floodtower: cannot write the log file in %s\n", dir.c_str());
}

// A screenshot is drawn from a fixed seed unless one is given, so one command always gives
// the same picture; a game draws a fresh one from the clock.
unsigned long long RunSeed(const CommandLine& cl) {
  if (cl.seed) return *cl.seed;
  if (cl.mode == CommandLine::Mode::Screenshot) return kScreenshotSeed;
  return static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Empties a run's folder but for its analytics events, which stay there for
// `floodtower stats` to read; the player is told where.
void KeepAnalyticsOnly(const std::string& dir) {
  namespace fs = std::filesystem;
  const fs::path log = fs::path(dir) / engine::AnalyticsSdk::kFileName;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path() != log) fs::remove_all(entry.path(), ec);
  if (fs::exists(log, ec))
    std::fprintf(stderr, "floodtower: the demo's analytics events are in %s (floodtower stats %s)\n",
                 log.c_str(), log.c_str());
  else
    fs::remove_all(dir, ec);
}

// A data folder for one run, removed with everything in it when the run ends (the demo
// keeps its analytics log there).
struct PrivateDataDir {
  std::string path;
  bool keepAnalytics = false;

  bool Make(std::string& error) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "floodtower-run-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
      error = ec ? ec.message() : std::strerror(errno);
      return false;
    }
    path = pattern;
    // Its saves end with it: the disk need not hold them through a crash.
    Kestrum::SaveBin::SetDurable(false);
    return true;
  }
  ~PrivateDataDir() {
    if (path.empty()) return;
    engine::Log::SetFile("");
    engine::DataDirectory::SetOverride("");
    Kestrum::SaveBin::SetDurable(true);
    if (keepAnalytics) {
      KeepAnalyticsOnly(path);
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Writes what changed since the last save when the run ends (window closed, a signal, the
// end of a headless run); during the run the level world saves every change already.
void SaveAtExit() {
  GameSaves* saves = Kestrum::Service<GameSaves>::Get(false);
  std::string error;
  if (saves && !saves->SaveIfChanged(error)) engine::Log::Error("Saves| error save {}: {}", GameSaves::kSaveName, error);
}

}  // namespace

// A level file to play is checked before anything starts: 2 (with the checker's messages)
// when it cannot be played.
int CheckPlayFile(const std::string& file) {
  bool broken = false;
  for (const FileIssues& result : CheckContentFiles({file}))
    for (const ContentIssue& issue : result.issues) {
      std::fprintf(stderr, "%s\n", FormatContentIssue(result.file, issue).c_str());
      broken = true;
    }
  if (!broken) return 0;
  std::fprintf(stderr, "floodtower: %s cannot be played: fix the problems above\n", file.c_str());
  return 2;
}

const char* GameVersion();

int RunGame(const CommandLine& cl) {
  // The terminal is the player's: the log's information lines go to the log file only.
  engine::Log::SetInfoOnStderr(cl.verbose);
  std::optional<Replay> replay;
  if (!cl.replayFile.empty()) {
    std::string error;
    replay = ReadReplayFile(cl.replayFile, error);
    if (!replay) {
      std::fprintf(stderr, "floodtower: %s\n", error.c_str());
      return kReplayUnusable;
    }
    if (const std::string change = DescribeVersionChange(replay->header); !change.empty())
      std::fprintf(stderr, "floodtower: %s\n", change.c_str());
  }
  if (!cl.levelsDir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(cl.levelsDir, ec)) {
      std::fprintf(stderr, "floodtower: --levels %s: no such folder\n", cl.levelsDir.c_str());
      return 2;
    }
    ContentCatalog::SetLevelsDir(cl.levelsDir);
  }
  if (!cl.playFile.empty()) {
    if (const int code = CheckPlayFile(cl.playFile); code != 0) return code;
    PlayLevelFile(cl.playFile);
  }
  const bool wantsWindow = cl.mode == CommandLine::Mode::Play || cl.mode == CommandLine::Mode::Screenshot;
  std::string reason;
  // A window's start-up runs on several threads that allocate a lot (the GL driver's load, its
  // context, the shaders, the level): their heaps grow in large steps.
  if (wantsWindow) engine::GrowHeapsInLargeSteps();
  const bool hasDisplay = wantsWindow && engine::WindowBackend::CheckDisplay(reason);
  // Only a player in a window plays on the player's save. Every other run (headless runs,
  // autoplay, screenshots, which should not depend on how far the player got, and the demo
  // that stands in for a window) keeps its progress in a folder of its own unless
  // --data-dir says where, so the player's save is left alone.
  // A level file under test is played on a save of its own too.
  // A replay plays on a save of its own too: the one it recorded.
  const bool playersRun = cl.mode == CommandLine::Mode::Play && hasDisplay && cl.playFile.empty() && !replay &&
                         !cl.autoplay;
  PrivateDataDir privateDir;
  if (!cl.dataDir.empty() && !replay) {
    engine::DataDirectory::SetOverride(cl.dataDir);
  } else if (!playersRun) {
    std::string error;
    if (!privateDir.Make(error)) {
      std::fprintf(stderr, "floodtower: cannot make a private data folder (%s); give one with --data-dir\n",
                   error.c_str());
      return 1;
    }
    engine::DataDirectory::SetOverride(privateDir.path);
  }
  OpenLogFile();
  DevShortcuts::enabled = replay ? replay->header.dev : cl.dev;
  if (replay && !replay->header.save.empty()) {
    std::string error;
    if (!PlaceSave(replay->header.save, error)) {
      std::fprintf(stderr, "floodtower: %s\n", error.c_str());
      return 1;
    }
  }
  // One seed drives every random choice of the run: the game's generator and the bot's own.
  const unsigned long long seed = replay ? replay->header.seed : RunSeed(cl);
  engine::Random::Seed(seed);

  RegisterGameScenes();
  const std::optional<int> askedLevel = replay ? std::optional<int>(replay->header.level) : cl.level;
  if (askedLevel) {
    const int total = ShippedGameAssets().levelGroups.TotalLevels();
    if (*askedLevel >= total) {
      std::fprintf(stderr, "floodtower: %s %d is beyond the level list (%s)\n",
                   replay ? "the replay's level" : "--level", *askedLevel,
                   total > 0 ? ("its positions are 0 to " + std::to_string(total - 1)).c_str() : "it holds no level");
      return 2;
    }
  }

  if (!cl.fontPath.empty()) engine::FontLibrary::overridePath = cl.fontPath;
  engine::AppOptions options;
  options.maxSeconds = cl.maxSeconds;
  if (cl.mode == CommandLine::Mode::Screenshot) {
    std::string error;
    if (!engine::CheckWritable(cl.screenshotPath, error)) {  // fail before any frame is drawn
      std::fprintf(stderr, "floodtower: %s\n", error.c_str());
      return 1;
    }
  }
  if (!cl.reportPath.empty()) {
    std::FILE* report = std::fopen(cl.reportPath.c_str(), "a");  // fail before any frame is played
    if (!report) {
      std::fprintf(stderr, "floodtower: cannot write the report file %s\n", cl.reportPath.c_str());
      return 1;
    }
    std::fclose(report);
  }
  std::unique_ptr<engine::Backend> backend;
  // The window the settings popup's resolution switch acts on; none for runs whose pictures
  // must stay the same.
  engine::WindowBackend* scalableWindow = nullptr;
  // A window whose GL context comes up on a thread of its own (see the sound's start below).
  engine::WindowBackend* windowOpening = nullptr;
  bool autoplay = cl.autoplay;
  if (hasDisplay) {
    engine::WindowOptions windowOptions;
    windowOptions.width = cl.windowWidth;
    windowOptions.height = cl.windowHeight;
    if (replay && cl.windowWidth == CommandLine{}.windowWidth && cl.windowHeight == CommandLine{}.windowHeight) {
      // The replay's picture has the recorded size (its taps were made on that layout).
      windowOptions.width = static_cast<int>(replay->header.screen.x / replay->header.pixelScale);
      windowOptions.height = static_cast<int>(replay->header.screen.y / replay->header.pixelScale);
    }
    // A script drives a test: its frames go as fast as they are drawn.
    if (replay && replay->script) windowOptions.vsync = false;
    // The player's choice; runs that must give the same picture every time keep it off.
    windowOptions.autoResolution = cl.mode != CommandLine::Mode::Screenshot && !replay &&
                                   DisplaySettings::Load(DisplaySettings::DefaultPath()).autoResolution;
    if (cl.mode == CommandLine::Mode::Screenshot) {
      windowOptions.fixedFrameTime = 1.0f / 60;  // the same picture on every machine
      options.maxFrames = cl.frames;
      options.screenshotPath = cl.screenshotPath;
    }
    // The window, its GL context and the shaders come up on a thread of their own while the
    // sound starts and the first frame loads the level. A replay's viewer opens its own.
    windowOptions.openInBackground = !replay;
    backend = std::make_unique<engine::WindowBackend>(windowOptions);
    if (cl.mode != CommandLine::Mode::Screenshot && !replay)
      scalableWindow = static_cast<engine::WindowBackend*>(backend.get());
    if (windowOptions.openInBackground) windowOpening = static_cast<engine::WindowBackend*>(backend.get());
    std::string error;
    if (!replay && !backend->Open(error)) {
      engine::Log::Error("{}", error);
      return 1;
    }
  } else if (wantsWindow && replay) {
    std::fprintf(stderr, "floodtower: %s: checking the replay headless instead\n", reason.c_str());
    backend = std::make_unique<engine::HeadlessBackend>();
  } else if (wantsWindow) {
    if (cl.mode == CommandLine::Mode::Screenshot) {
      std::fprintf(stderr, "floodtower: %s: cannot take a screenshot\n", reason.c_str());
      return 1;
    }
    std::fprintf(stderr, "floodtower: %s: running a headless demo match instead%s\n", reason.c_str(),
                 privateDir.path.empty() ? "" : " (its progress is not kept)");
    privateDir.keepAnalytics = true;
    options.maxSeconds = cl.maxSeconds >= 0 ? cl.maxSeconds : 300;
    autoplay = true;
    backend = std::make_unique<engine::HeadlessBackend>(kHeadlessFrameTime);
  } else {
    backend = std::make_unique<engine::HeadlessBackend>(kHeadlessFrameTime);
  }
  // A headless run draws no picture: what only the picture shows is left out.
  engine::Screen::drawn = !backend->IsHeadless();
  // Sound only with a window: a headless run is a bot's or a tool's, nobody listens.
  // Beside a window coming up in the background, the sound device is opened once the first
  // frame is drawn (after the frame, below): loading the sound libraries holds the dynamic
  // loader for 10-30 ms, which the window's thread needs for the GL driver and the first
  // frame for its shaders. Nobody hears the difference.
  bool soundStarted = false;
  if (hasDisplay && !windowOpening) {
    engine::Audio::OpenInBackground();
    soundStarted = true;
  } else if (!hasDisplay) {
    engine::Audio::OpenSilent("a headless run has no sound");
  }
  // A window's game is always recorded (the results screen can save it); --record writes
  // any run to a file as it goes.
  std::unique_ptr<ReplayRecorder> recorder;
  if (!replay && (playersRun || !cl.recordPath.empty())) {
    ReplayHeader header;
    header.version = GameVersion();
    header.seed = seed;
    header.contentFingerprint = ContentFingerprint();
    header.screen = {cl.windowWidth, cl.windowHeight};
    header.dev = cl.dev;
    header.noWater = cl.noWater;
    header.save = ReadSaveBytes();
    recorder = std::make_unique<ReplayRecorder>(header);
    backend = std::make_unique<RecordingBackend>(std::move(backend), *recorder);
  }
  std::unique_ptr<ReplayPlayer> player;
  engine::WindowBackend* replayWindow = nullptr;
  if (replay) {
    replayWindow = dynamic_cast<engine::WindowBackend*>(backend.get());
    player = std::make_unique<ReplayPlayer>(*replay);
    if (!replayWindow) backend = std::make_unique<PlaybackBackend>(std::move(backend), *player);
  }
  std::unique_ptr<ScreenDriver> driver;
  if (!cl.screen.empty()) {
    driver = std::make_unique<ScreenDriver>(cl.screen);
    autoplay = autoplay || driver->NeedsAutoplay();
    // The driver ends the run on its screen; the frame limit only guards against a screen
    // that never comes.
    options.maxFrames = std::max(options.maxFrames, kScreenFrameLimit);
  }
  engine::Application app(std::move(backend));
  if (!engine::SceneManager::Get().LoadSceneNow(kBootSceneName)) return 1;
  // The boot scene made the display options: the resolution switch acts on the window at once.
  if (DisplayOptions* display = Kestrum::Service<DisplayOptions>::Get(false); display && scalableWindow)
    display->onAutoResolution = [scalableWindow](bool on) { scalableWindow->resolutionScale().SetEnabled(on); };
  // The boot scene has loaded the save; the boot world loads the current level in the first frame.
  const std::optional<int> level = askedLevel ? askedLevel : driver ? driver->StartLevel() : std::nullopt;
  GameSaves* saves = Kestrum::Service<GameSaves>::Get(false);
  if (level && saves && saves->levelState) saves->levelState->currentLevel = *level;
  if (GameSession* session = Kestrum::Service<GameSession>::Get(false))
    session->waterStill = replay ? replay->header.noWater : cl.noWater;
  if (recorder) {
    recorder->SetStartLevel(saves && saves->levelState ? saves->levelState->currentLevel : 0);
    std::string error;
    if (!cl.recordPath.empty() && !recorder->StreamTo(cl.recordPath, error)) {
      std::fprintf(stderr, "floodtower: %s\n", error.c_str());
      return 1;
    }
  }
  std::unique_ptr<AutoplayBot> bot;
  if (autoplay) {
    const std::string reportPath = cl.reportPath;
    bot = std::make_unique<AutoplayBot>(
        cl.matches,
        [reportPath](const AutoplayMatch& match, const std::string& line) {
          std::printf("%s\n", line.c_str());
          std::fflush(stdout);
          std::string error;
          if (!reportPath.empty() && !AppendLine(reportPath, ToJsonLine(match.report), error))
            std::fprintf(stderr, "floodtower: %s\n", error.c_str());
        },
        seed, AutoplayBot::KindOf(driver && driver->WantsIdleRunner() ? "idle" : cl.bot));
    // A recorded run has no match time limit: the bot would load the level again outside
    // the recorded input.
    bot->SetMatchSeconds(recorder ? 0 : cl.matchSeconds);
    bot->SetLoadsNextLevelAtEnd(recorder != nullptr);
  }
  // A level played from its file follows its edits.
  std::unique_ptr<LevelFileWatcher> watcher;
  if (!cl.playFile.empty())
    watcher = std::make_unique<LevelFileWatcher>(cl.playFile, LevelFile::LevelNameOf(cl.playFile), ShippedGameAssets());
  app.afterFrame = [&bot, &driver, &watcher, &recorder, &player, &soundStarted, windowOpening] {
    if (!soundStarted && windowOpening && windowOpening->firstFrameDrawn()) {
      soundStarted = true;
      engine::Audio::OpenInBackground();
    }
    if (recorder) recorder->AfterFrame();
    if (player) player->AfterFrame();
    if (watcher) watcher->AfterFrame();
    if (bot) bot->AfterFrame();
    if (driver) driver->AfterFrame();
  };
  engine::Application::QuitOnTerminationSignals();
  int code = 0;
  if (replayWindow) {
    code = ReplayViewer(*replayWindow, *player).Run();
  } else {
    code = app.Run(options);
  }
  SaveAtExit();
  if (recorder) {
    std::string error;
    if (!recorder->Finish(error)) {
      std::fprintf(stderr, "floodtower: %s\n", error.c_str());
      code = 1;
    }
  }
  if (player && code == 0 && (!replayWindow || player->replay().script))
    code = FinishReplayCheck(*player, cl.replayFile);
  if (bot) bot->Finish();
  engine::Log::Info("Game| stopped after {} s in scene \"{}\"", engine::Time::time,
                    engine::SceneManager::Get().ActiveScene()->name());
  engine::SceneManager::Get().Reset();
  engine::Audio::Close();
  if (bot && !bot->refusedLevel().empty()) {
    for (const std::string& message : bot->refusedMessages()) std::fprintf(stderr, "%s\n", message.c_str());
    std::fprintf(stderr, "floodtower: %s is refused: the run cannot play it\n", bot->refusedLevel().c_str());
    return 2;
  }
  return code;
}

}  // namespace Client
