#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

namespace Client {

struct GameAssets;
struct LevelData;

// Hot reload of a level that plays from its file (floodtower play FILE.json): the file is
// looked at about four times a second; once it changed and its new text passes the checker,
// the level's scene is built again from it and the player put back where it stood when the
// new level still has ground there. A broken edit is shown over the level that plays on,
// with the checker's messages (also in the log), and the last good version stays.
class LevelFileWatcher {
 public:
  LevelFileWatcher(std::string path, std::string sceneName, const GameAssets& assets);

  // Call after every frame.
  void AfterFrame();
  // Looks at the file now: true when it changed since the last look.
  bool Poll();
  // Looks at the file now and, when it changed, reloads it or shows why not.
  void CheckNow() {
    if (Poll()) Reload();
  }

  int reloads() const { return reloads_; }
  int refusals() const { return refusals_; }

 private:
  struct Stamp {
    std::int64_t time = 0;
    std::uintmax_t size = 0;
    bool operator==(const Stamp& o) const { return time == o.time && size == o.size; }
  };
  std::optional<Stamp> StampOf() const;
  void Reload();
  void PutPlayerBack();
  std::optional<glm::vec3> PlayerPlace() const;

  std::string path_;
  std::string sceneName_;
  const GameAssets* assets_;
  std::optional<Stamp> stamp_;
  std::chrono::steady_clock::time_point lastLook_;
  std::optional<glm::vec3> pendingPlace_;
  std::int64_t reloadFrame_ = 0;
  int reloads_ = 0;
  int refusals_ = 0;
};

}  // namespace Client
