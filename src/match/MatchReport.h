#pragma once
// The record of one headless match for level designers and balance runs: how it ended and,
// per runner, how far it got and how long it stood still. MatchRecorder fills it by watching
// the level world frame by frame; ToJsonLine writes it as one line of JSON (docs/report.md).
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Object.h"

namespace engine::ecs {
class World;
}

namespace Client {

class CharacterView;
class SceneData;

// One runner's part of a match.
struct RunnerReport {
  std::string name;               // the name label ("You" for the player)
  bool player = false;
  int highestStage = 0;           // the highest stage it stood on, 0 = the bottom floor
  std::optional<float> topAt;     // race time it first stood on the top stage
  int blocks = 0;                 // blocks it carried when the match ended
  std::optional<float> drownedAt; // race time the water caught it
  float stuckSeconds = 0;         // longest race time it moved less than MatchRecorder::kStuckDistance
};

struct MatchReport {
  std::string level;
  unsigned long long seed = 0;
  std::string bot;
  std::string result;  // "win" or "lose" (a match cut short: the player's standing then)
  int place = 0;       // the player's place, 1 = first
  std::string end;     // "crown", "water" or "time"
  float seconds = 0;   // race time, from the start of the race to its end
  std::vector<RunnerReport> runners;  // the player first, then the opponents in spawn order
  int coins = 0;       // coins the results screen paid (0 when the run stopped before it)
};

// The report as one line of JSON (no line break); seconds are written to a tenth.
std::string ToJsonLine(const MatchReport& report);
// Appends `line` and a line break to the file at `path`; false with `error` set when it cannot.
bool AppendLine(const std::string& path, const std::string& line, std::string& error);

// Watches the runners of one race. Call Sample once per frame while the race runs, then
// Finish with how it ended.
class MatchRecorder {
 public:
  // A runner that moves less than this counts as standing still.
  static constexpr float kStuckDistance = 0.2f;

  // Forgets the last race.
  void Reset();
  // One frame of the race, `raceTime` seconds after its start.
  void Sample(const engine::ecs::World& world, const SceneData& sceneData, float raceTime);
  // Fills `report` with the runners and the outcome: `decided` false for a race still running
  // (end "time", place by the ranking rule); `isWin` and `crown` tell how a decided race ended.
  void Finish(MatchReport& report, bool decided, bool isWin, bool crown, float raceTime) const;

 private:
  struct Track {
    engine::Ref<CharacterView> view;
    RunnerReport report;
    glm::vec3 anchor{0};     // where the current still stretch began
    float anchorTime = -1;   // -1: no stretch running
    int rankingScore = 0;
  };
  Track* TrackOf(CharacterView* view, bool player);
  void SampleRunner(Track& track, const engine::ecs::World& world, int topStage, float raceTime);

  std::vector<Track> _tracks;
};

}  // namespace Client
