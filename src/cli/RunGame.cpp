#include "cli/RunGame.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/app/Application.h"
#include "engine/app/WindowBackend.h"
#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frame/BootBehaviours.h"
#include "frame/Config.h"
#include "hats/HatConfig.h"
#include "levels/LevelGroupConfig.h"

namespace Client {
namespace {

// Until level files are shipped, the boot scene leads to one empty level scene.
void RegisterPlaceholderScenes() {
  static Config config;
  static LevelGroupConfig groups{{{"First", "", {"Placeholder"}}}};
  static HatConfig hats;
  engine::SceneManager& sm = engine::SceneManager::Get();
  sm.Register("Boot", [](engine::Scene&) {
    engine::GameObject* boot = engine::GameObject::Create("Boot");
    AddBootBehaviours(boot, BootAssets{&config, &groups, &hats, nullptr});
  });
  sm.Register("Placeholder", [](engine::Scene&) { engine::GameObject::Create("Level"); });
}

void OpenLogFile() {
  const std::string dir = engine::DataDirectory::Path();
  if (!dir.empty() && !engine::Log::SetFile(dir + "floodtower.log"))
    std::fprintf(stderr, "floodtower: cannot write the log file in %s\n", dir.c_str());
}

}  // namespace

int RunGame(const CommandLine& cl) {
  if (!cl.dataDir.empty()) engine::DataDirectory::SetOverride(cl.dataDir);
  OpenLogFile();
  engine::Random::Seed(cl.seed ? *cl.seed
                               : static_cast<unsigned long long>(
                                     std::chrono::steady_clock::now().time_since_epoch().count()));

  RegisterPlaceholderScenes();

  engine::AppOptions options;
  options.maxSeconds = cl.maxSeconds;
  std::unique_ptr<engine::Backend> backend;
  const bool wantsWindow = cl.mode == CommandLine::Mode::Play || cl.mode == CommandLine::Mode::Screenshot;
  std::string reason;
  if (wantsWindow && engine::WindowBackend::CheckDisplay(reason)) {
    engine::WindowOptions windowOptions;
    if (cl.mode == CommandLine::Mode::Screenshot) {
      windowOptions.fixedFrameTime = 1.0f / 60;  // the same picture on every machine
      options.maxFrames = cl.frames;
      options.screenshotPath = cl.screenshotPath;
    }
    backend = std::make_unique<engine::WindowBackend>(windowOptions);
  } else if (wantsWindow) {
    if (cl.mode == CommandLine::Mode::Screenshot) {
      std::fprintf(stderr, "floodtower: %s: cannot take a screenshot\n", reason.c_str());
      return 1;
    }
    std::fprintf(stderr, "floodtower: %s: running a headless demo match instead\n", reason.c_str());
    options.maxSeconds = cl.maxSeconds >= 0 ? cl.maxSeconds : 60;
    backend = std::make_unique<engine::HeadlessBackend>();
  } else {
    backend = std::make_unique<engine::HeadlessBackend>();
  }
  engine::Application app(std::move(backend));
  if (!engine::SceneManager::Get().LoadSceneNow("Boot")) return 1;
  const int code = app.Run(options);
  engine::Log::Info("Game| stopped after {} s in scene \"{}\"", engine::Time::time,
                    engine::SceneManager::Get().ActiveScene()->name());
  engine::SceneManager::Get().Reset();
  return code;
}

}  // namespace Client
