#pragma once
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "match/MatchReport.h"

namespace engine {
class Transform;
class UiButton;
namespace ecs {
class World;
}
}  // namespace engine

namespace Client {

class CanvasView;
class SceneData;
class StageView;
struct Character;
namespace View {
class StageBlockBridge;
}

// How one match played by the bot ended.
struct AutoplayMatch {
  std::string level;     // the level scene's name
  bool finished = false; // false when the run stopped before the results screen was left
  bool decided = false;  // the race had an outcome (isWin holds it)
  bool isWin = false;
  int place = 0;         // 1 = first, as the results screen shows it; 0 when not shown
  float seconds = 0;     // from the start tap to the outcome
  int coins = 0;         // coins the results screen paid
  int balance = 0;       // the wallet after the payment
  bool timedOut = false; // ended as a loss by the match time limit
  MatchReport report;    // the race in detail (filled when the match is reported)
};

// Plays the player's runner like a thumb on the screen would: taps the start button and the
// plain collect button through the input feeds, and steers with the joystick's scripted
// direction, toward free blocks until the stack is tall enough for the way up, then up the
// stair or over the ledge, and on the top stage to the crown. It reads the level as the
// player sees it (the scene's stages, bridges, climbing points and navmesh) and never writes
// to the level world. Call AfterFrame once after every frame.
class AutoplayBot {
 public:
  using Output = std::function<void(const AutoplayMatch& match, const std::string& line)>;

  // How the bot plays: `Expert` climbs as fast as it can; `Casual` plays like a new player
  // (it reacts late, steers with a wobble, sometimes runs to a worse block or gathers more
  // than it needs before it climbs); `Idle` leaves the player's runner standing at its start
  // (to watch the opponents) and only taps through the screens.
  enum class Kind { Expert, Casual, Idle };
  static bool IsBotName(const std::string& name);
  static std::string BotNamesText();  // "expert, casual, idle"
  static Kind KindOf(const std::string& name);  // Expert for a name it does not know
  static const char* NameOf(Kind kind);

  // Plays `matches` matches, then asks the application to quit; `output` gets one line per
  // match; `seed` drives the bot's own choices (it never draws from the game's generator)
  // and is written into each match report.
  AutoplayBot(int matches, Output output, unsigned long long seed = 1, Kind kind = Kind::Expert);
  ~AutoplayBot();

  void AfterFrame();
  // A match that lasts longer than this (seconds from its level's load) ends as a loss, and
  // its level is played again; 0 or less: no limit.
  void SetMatchSeconds(float seconds) { _matchSeconds = seconds; }
  // Whether the run goes on into the scene that the last match's results screen asks for:
  // by default it stops in that frame, before the next level is built (nobody would play
  // it); a recorded run builds it, as its playback does.
  void SetLoadsNextLevelAtEnd(bool loads) { _loadsNextLevelAtEnd = loads; }
  // The level the game refused (its stand-in scene was shown; the run stops), or empty.
  const std::string& refusedLevel() const { return _refusedLevel; }
  const std::vector<std::string>& refusedMessages() const { return _refusedMessages; }
  // Reports a match that is still running (the run is stopping); nothing when none is.
  void Finish();

  int matchesPlayed() const { return static_cast<int>(_played.size()); }
  bool done() const { return matchesPlayed() >= _matches; }
  const std::vector<AutoplayMatch>& played() const { return _played; }

  // "Level01 win place 1 in 23.4 s, coins +100 (balance 100)"; a match cut short says how far
  // it got ("Level01 unfinished after 40.0 s", "Level01 win, unfinished after 12.5 s").
  static std::string Describe(const AutoplayMatch& match);

 private:
  enum class Way { None, Bridge, Ledge, Crown };
  enum class Move { Collect, Approach, Climb };

  // What the bot looks at in the current level; empty between levels.
  struct Level {
    engine::Ref<SceneData> sceneData;
    CanvasView* canvasView = nullptr;
    engine::ecs::World* world = nullptr;
    std::string name;
  };

  // True while an ad covers the game (the bot skips it when it may).
  bool WatchAd();
  bool FindLevel();
  bool FindRefusedLevel();
  void TimeOut();
  void OnNewLevel();
  void PlayStartScreen();
  void PlayRace();
  void PlayResults();
  void Report(bool finished);
  // Before the frame's scene load (a hook after the frame's late update): the last match
  // ends as its results screen asks for the next scene, and that scene is not built.
  void BeforeSceneLoad();

  // Steering ----------------------------------------------------------------------------
  void Steer(const Character& player, int stageIndex);
  void ChooseWay(const Character& player, int stageIndex);
  // Blocks the chosen way up costs from here.
  int BlocksNeeded(const Character& player) const;
  int BridgeBlocksNeeded(const View::StageBlockBridge& bridge, const Character& player) const;
  // The level's crown, found once in the stages and then kept while it stays there.
  const engine::GameObject* Crown(const SceneData& data);
  engine::Transform* NearestBlock(const StageView* stage, const glm::vec3& from) const;
  // The block to collect next: the one chosen before while it is still free on this stage,
  // else one of the nearest (the seed decides among blocks about as near).
  engine::Transform* ChooseBlock(const StageView* stage, const glm::vec3& from);
  void RecordRace(float raceTime);
  // Heads for a point on the current floor, around walls along the navmesh.
  void GoTo(const glm::vec3& target);
  void SetDirection(glm::vec2 direction);
  // The casual thumb: the wanted direction turned by a wandering error and felt only after
  // the reaction lag.
  glm::vec2 CasualDirection(glm::vec2 wanted);
  // Extra blocks the casual player gathers for the way just chosen, and its pause before it.
  void DrawCasualHabits();
  bool Unstick(float dt);
  void ClimbBridge(const glm::vec3& feet);
  void ClimbLedge();

  // Taps a button where it is drawn, if it is shown.
  static bool Tap(const engine::UiButton* button);
  static engine::UiButton* FindButton(const engine::Component* root, const std::string& widget);

  int _matches;
  Output _output;
  unsigned long long _seed;
  Kind _kind;
  std::minstd_rand _random;
  MatchRecorder _recorder;
  float _raceStart = -1;        // game time the race started; -1 before
  float _raceSeconds = 0;       // race time of the last recorded frame
  float _reactionTime = 0;      // seconds the bot waits after the race starts
  std::vector<AutoplayMatch> _played;

  Level _level;
  float _matchSeconds = 0;
  float _levelStart = 0;  // game time at which the current level appeared
  std::string _refusedLevel;
  std::vector<std::string> _refusedMessages;
  AutoplayMatch _current;    // the match in progress on this level
  bool _matchStarted = false;
  bool _outcomeSeen = false;
  bool _resultsSeen = false;
  bool _crownTaken = false;     // the race ended at the crown
  float _tapCooldown = 0;
  bool _loadsNextLevelAtEnd = false;
  int _loadHook = 0;

  // The race.
  Way _way = Way::None;
  Move _move = Move::Collect;
  int _wayStage = -1;            // the stage the current way leads up from
  engine::Ref<engine::Component> _wayView;  // the bridge or climbing point in use
  engine::Ref<engine::Transform> _targetBlock;  // the block it is collecting
  engine::Ref<engine::GameObject> _crown;
  float _moveTime = 0;           // seconds in the current move
  glm::vec3 _pathTarget{0};
  std::vector<glm::vec3> _path;
  float _pathAge = 0;
  glm::vec3 _lastPosition{0};
  float _stillTime = 0;
  float _unstickTime = 0;
  glm::vec2 _unstickDirection{0};

  // The casual player.
  struct TimedDirection {
    float time;
    glm::vec2 direction;
  };
  std::deque<TimedDirection> _wanted;  // what it meant to steer, newest last
  glm::vec2 _felt{0};                  // what reached the joystick
  float _noiseAngle = 0;               // radians the thumb is off right now
  int _extraBlocks = 0;                // blocks gathered beyond the need before climbing
  float _hesitation = 0;               // seconds it stands before a way up
};

}  // namespace Client
