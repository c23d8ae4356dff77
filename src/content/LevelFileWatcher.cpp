/*
 * Rebuilds the running scene when its level file changes on disk. AfterFrame compares the file's
 * stamp with the last one seen a few times a second, and a change is loaded and checked before the
 * scene is touched, so an edit with problems is shown and the current scene plays on. A good edit
 * starts a scene load and leaves the player's place in pendingPlace_, which a later frame applies
 * once the new scene is active.
 */
#include "content/LevelFileWatcher.h"

#include <filesystem>
#include <vector>

#include "content/GameAssets.h"
#include "content/LevelCheck.h"
#include "content/LevelFile.h"
#include "content/LevelGeometry.h"
#include "content/LevelProblemScreens.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "frame/SceneData.h"
#include "runners/CharacterView.h"

namespace Client {
namespace {

namespace fs = std::filesystem;
constexpr auto kLookInterval = std::chrono::milliseconds(250);

// Null when there is no scene, no root object "SceneData" or no such component, so callers test
// the result each time.
SceneData* ActiveSceneData() {
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  engine::GameObject* holder = scene ? scene->FindRoot("SceneData") : nullptr;
  return holder ? holder->GetComponent<SceneData>() : nullptr;
}

// The floor under a place of the old level in the new one: the highest stage whose floor
// holds (x, z) clear of walls and stairs, no higher than the place itself.
std::optional<glm::vec3> GroundFor(const LevelData& level, const glm::vec3& place) {
  namespace Geo = LevelGeometry;
  const std::vector<WorldBox> solids = Geo::Solids(level);
  std::optional<glm::vec3> best;
  for (const StageData& stage : level.stages) {
    const float h = Geo::StageHeight(stage);
    // For a place at height 3.2 and floors at 0, 3 and 6, the floor at 6 is skipped and 3 wins
    // over 0. The tolerance keeps a floor that differs only by rounding.
    if (h > place.y + LevelUnits::kHeightTolerance || !Geo::OnFloor(stage, {place.x, place.z}, 0.4f)) continue;
    // Tested half a block, 0.15, above the floor instead of exactly on it, where a wall's lower
    // face lies.
    const glm::vec3 feet{place.x, h + LevelUnits::kBlockHeight * 0.5f, place.z};
    bool clear = true;
    for (const WorldBox& b : solids) clear = clear && !b.Contains(feet, -0.4f);
    if (clear && (!best || h > best->y)) best = glm::vec3(place.x, h, place.z);
  }
  return best;
}

}  // namespace

// The stamp taken here is the starting point, so the file as it is now does not count as a change.
// `assets` is kept by pointer and must outlive the watcher.
LevelFileWatcher::LevelFileWatcher(std::string path, std::string sceneName, const GameAssets& assets)
    : path_(std::move(path)), sceneName_(std::move(sceneName)), assets_(&assets), stamp_(StampOf()),
      lastLook_(std::chrono::steady_clock::now()) {}

std::optional<LevelFileWatcher::Stamp> LevelFileWatcher::StampOf() const {
  std::error_code ec;
  const auto time = fs::last_write_time(path_, ec);
  if (ec) return std::nullopt;
  const auto size = fs::file_size(path_, ec);
  if (ec) return std::nullopt;
  // Size joins the time so that two writes within one clock step still differ if the length
  // changed.
  return Stamp{static_cast<std::int64_t>(time.time_since_epoch().count()), size};
}

void LevelFileWatcher::AfterFrame() {
  // Runs every frame, ahead of the interval test, so the player is not left waiting for the next
  // look at the file.
  PutPlayerBack();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < kLookInterval) return;
  lastLook_ = now;
  if (Poll()) Reload();
}

bool LevelFileWatcher::Poll() {
  const auto stamp = StampOf();
  if (!stamp || stamp == stamp_) return false;  // a file being written may vanish a moment: wait
  // Stored before the file is loaded, so a refused edit is reported once and not tried again until
  // the file changes.
  stamp_ = stamp;
  return true;
}

std::optional<glm::vec3> LevelFileWatcher::PlayerPlace() const {
  const SceneData* data = ActiveSceneData();
  if (!data || !data->playerView) return std::nullopt;
  return data->playerView->transform()->position();
}

void LevelFileWatcher::Reload() {
  ContentIssues issues;
  const auto level = LevelFile::Load(path_, issues);
  // The level rules run only on a file that was read without problems; otherwise they would judge
  // default values.
  if (level && issues.empty()) issues = LevelCheck::CheckLevel(*level, &assets_->config);
  if (!level || !issues.empty()) {
    ++refusals_;
    std::vector<std::string> lines;
    for (const ContentIssue& issue : issues) {
      lines.push_back(issue.path + ": " + issue.message);
      engine::Log::Error("Level| {}", FormatContentIssue(path_, issue));
    }
    engine::Log::Error("Level| the edit of {} is refused: the last good version plays on", path_);
    ShowLevelFileProblems("The edit of " + sceneName_ + " is refused (the last good version plays on)", lines);
    return;
  }
  ++reloads_;
  // The place has to be taken before LoadScene, while the old scene's player is still there.
  // Without fitting ground nothing is kept, and the player stays where the new scene puts it.
  const auto place = PlayerPlace();
  pendingPlace_ = place ? GroundFor(*level, *place) : std::nullopt;
  reloadFrame_ = engine::Time::frameCount;
  engine::Log::Info("Level| {} changed: building it again", path_);
  engine::SceneManager::Get().LoadScene(sceneName_);
}

// Once the new scene is there, the player goes back to its place.
void LevelFileWatcher::PutPlayerBack() {
  if (!pendingPlace_) return;
  // The load waits for the end of a frame: the new scene is there once none is pending.
  if (engine::Time::frameCount <= reloadFrame_ || !engine::SceneManager::Get().PendingLoad().empty()) return;
  SceneData* data = ActiveSceneData();
  // pendingPlace_ is kept here, so the next frame tries again.
  if (!data || !data->playerView) return;
  data->playerView->transform()->SetPosition(*pendingPlace_);
  engine::Log::Info("Level| the player keeps its place ({}, {}, {})", pendingPlace_->x, pendingPlace_->y,
                    pendingPlace_->z);
  // Cleared so that the player is moved once per reload and can then walk on.
  pendingPlace_.reset();
}

}  // namespace Client
