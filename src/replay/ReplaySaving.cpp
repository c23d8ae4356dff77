/*
 * Saves the running recording to a file when the player asks for it, and reports the result on the
 * button itself. The active recorder supplies the text and writes it, the replays folder and the
 * scene's name give the path, and each way out sets the button's label first.
 */
#include "replay/ReplaySaving.h"

#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSystem.h"
#include "replay/ReplayRun.h"
#include "replay/ReplaySession.h"

namespace Client {
namespace {

// The shown entry's label tells how it went.
void Say(const char* text) {
  // Searches every canvas and changes every label inside a matching button; without such a button
  // nothing happens.
  for (engine::Canvas* canvas : engine::UiSystem::Canvases())
    for (engine::UiButton* button : canvas->gameObject()->GetComponentsInChildren<engine::UiButton>())
      if (button->widgetName() == kSaveReplayWidget)
        for (engine::UiLabel* label : button->gameObject()->GetComponentsInChildren<engine::UiLabel>())
          label->SetText(text);
}

// "Level03-20261225-041503.jsonl": the level and the wall-clock time, which only names the file.
std::string FileName() {
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  const std::time_t now = std::time(nullptr);
  // The stamp is 15 characters and a terminating zero, so it fits the buffer below.
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return fmt::format("{}-{}.jsonl", scene ? scene->name() : "run", stamp);
}

}  // namespace

// Leaves the recorder untouched, so the run goes on being recorded after a save.
std::string SaveReplayFromResults() {
  const ReplayRecorder* recorder = ReplayRecorder::Active();
  const std::string folder = ReplaysFolder();
  if (!recorder || folder.empty()) {
    Say("NOT RECORDED");
    return "";
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + FileName();
  std::string error;
  // A folder error is tested first, so SaveTo is not tried then and the log takes its message from
  // ec instead of error.
  if (ec || !recorder->SaveTo(path, error)) {
    engine::Log::Error("Replay| cannot save the replay: {}", ec ? ec.message() : error);
    Say("CANNOT SAVE");
    return "";
  }
  engine::Log::Info("Replay| saved {}", path);
  Say("REPLAY SAVED");
  return path;
}

}  // namespace Client
