/*
 * Records how each runner fares during a race and turns the result into one line of JSON. Sample
 * finds or creates a track per runner and updates it every frame; Finish copies the tracks into
 * the report and settles place, result and end. Tracks outlive the characters they watch, so a
 * runner removed from the race is still reported and ranked with its last known values. Reset has
 * to come before a new race, because tracks otherwise carry over.
 */
#include "match/MatchReport.h"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "engine/ecs/World.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frame/SceneData.h"
#include "match/MatchScore.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"

namespace Client {
namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would
        // otherwise compare as negative and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Seconds to a tenth, as plain JSON numbers ("31.2", "0").
std::string Seconds(float seconds) { return fmt::format("{}", std::round(seconds * 10) / 10); }
// An event that never happened is written as null, which keeps it apart from one at 0 seconds.
std::string Seconds(const std::optional<float>& seconds) { return seconds ? Seconds(*seconds) : "null"; }

std::string RunnerJson(const RunnerReport& r) {
  return fmt::format(
      "{{\"name\": {}, \"player\": {}, \"highestStage\": {}, \"topAt\": {}, \"blocks\": {}, \"drownedAt\": {}, "
      "\"stuckSeconds\": {}}}",
      JsonString(r.name), r.player ? "true" : "false", r.highestStage, Seconds(r.topAt), r.blocks,
      Seconds(r.drownedAt), Seconds(r.stuckSeconds));
}

}  // namespace

std::string ToJsonLine(const MatchReport& m) {
  std::string runners;
  // The separator goes in front of every entry but the first, so an empty list gives [].
  for (const RunnerReport& r : m.runners) runners += (runners.empty() ? "" : ", ") + RunnerJson(r);
  return fmt::format(
      "{{\"level\": {}, \"seed\": {}, \"bot\": {}, \"result\": {}, \"place\": {}, \"end\": {}, \"seconds\": {}, "
      "\"runners\": [{}], \"coins\": {}}}",
      JsonString(m.level), m.seed, JsonString(m.bot), JsonString(m.result), m.place, JsonString(m.end),
      Seconds(m.seconds), runners, m.coins);
}

// Append mode creates a missing file and keeps the lines already in it. The error text is touched
// only on failure.
bool AppendLine(const std::string& path, const std::string& line, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) {
    error = "cannot open the report file " + path;
    return false;
  }
  const bool ok = std::fputs((line + "\n").c_str(), file) >= 0;
  // Output is buffered, so a full disk may show up only on closing. fclose comes first in the
  // condition so that the file is closed even after a failed write.
  if (std::fclose(file) != 0 || !ok) {
    error = "cannot write the report file " + path;
    return false;
  }
  return true;
}

// ---- recording -------------------------------------------------------------------------

void MatchRecorder::Reset() { _tracks.clear(); }

// The name is taken once, when the track is made. The returned pointer is good only until the next
// new track, since push_back may move the whole vector.
MatchRecorder::Track* MatchRecorder::TrackOf(CharacterView* view, bool player) {
  for (Track& t : _tracks)
    if (t.view.get() == view) return &t;
  Track t;
  t.view = view;
  t.report.player = player;
  t.report.name = view->nicknameLabel ? view->nicknameLabel->text : "";
  if (t.report.name.empty()) t.report.name = player ? "You" : view->gameObject()->name;
  _tracks.push_back(std::move(t));
  return &_tracks.back();
}

void MatchRecorder::Sample(const engine::ecs::World& world, const SceneData& data, float raceTime) {
  // Five stages give 4, the index of the highest; without a stages parent it is 0, and every
  // runner counts as on top.
  const int topStage = data.stagesParent ? data.stagesParent->childCount() - 1 : 0;
  // The player is sampled before the opponents so that its track, and later its report entry,
  // comes first.
  if (data.playerView) SampleRunner(*TrackOf(data.playerView, true), world, topStage, raceTime);
  if (!data.enemiesParent) return;
  for (engine::Transform* child : data.enemiesParent->children()) {
    CharacterView* view = child->gameObject()->GetComponent<CharacterView>();
    if (view && view->GetEntity() >= 0) SampleRunner(*TrackOf(view, false), world, topStage, raceTime);
  }
}

void MatchRecorder::SampleRunner(Track& t, const engine::ecs::World& world, int topStage, float raceTime) {
  const CharacterView* view = t.view.get();
  const int e = view ? view->GetEntity() : -1;
  const Character* character = e >= 0 ? world.TryGet<Character>(e) : nullptr;
  if (!character) return;  // removed from the race: its record stays as it was
  RunnerReport& r = t.report;
  const int stage = MatchScore::StageIndex(*character);
  // A fall to a lower stage does not reduce what was reached.
  r.highestStage = std::max(r.highestStage, stage);
  if (stage >= topStage && !r.topAt) r.topAt = raceTime;
  r.blocks = character->boxCount;
  // Kept in the track because Finish has no world to ask and the character may be gone by then.
  t.rankingScore = MatchScore::RankingScore(*character);
  const bool drowned = world.Has<DieFlag>(e);
  if (drowned && !r.drownedAt) r.drownedAt = raceTime;

  // Standing still counts only while the runner still has somewhere to go.
  const glm::vec3 position = view->transform()->position();
  if (drowned || character->isWinner || stage >= topStage) {
    // Ends the stretch, so a runner that falls back from the top starts a new one and its time up
    // there is not counted.
    t.anchorTime = -1;
    return;
  }
  // Distance is measured from the anchor, not from the last frame, so slow drifting counts as
  // still until it adds up to kStuckDistance. Anchored at 10.0 s and still near at 13.5 s, a
  // runner has 3.5 stuck seconds.
  if (t.anchorTime < 0 || glm::distance(position, t.anchor) >= kStuckDistance) {
    t.anchor = position;
    t.anchorTime = raceTime;
  }
  r.stuckSeconds = std::max(r.stuckSeconds, raceTime - t.anchorTime);
}

void MatchRecorder::Finish(MatchReport& report, bool decided, bool isWin, bool crown, float raceTime) const {
  report.seconds = raceTime;
  report.runners.clear();
  int playerScore = 0;
  for (const Track& t : _tracks) {
    report.runners.push_back(t.report);
    if (t.report.player) playerScore = t.rankingScore;
  }
  // The place by the end-of-match ranking: one behind every runner that scores higher.
  int place = 1;
  // A tie does not cost the player a place: with 2005 for the player and 3001, 2005 and 1010 for
  // the others, the place is 2.
  for (const Track& t : _tracks)
    if (!t.report.player && t.rankingScore > playerScore) ++place;
  // A place the caller has already filled in is kept. This must precede the undecided branch
  // below, which derives the result from it.
  if (report.place <= 0) report.place = place;
  if (decided) {
    report.result = isWin ? "win" : "lose";
    report.end = crown ? "crown" : "water";
  } else {
    report.result = report.place == 1 ? "win" : "lose";
    report.end = "time";
  }
}

}  // namespace Client
