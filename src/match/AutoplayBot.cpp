#include "match/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ads/AdOverlay.h"
#include "engine/app/Application.h"
#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/Loop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "frame/CanvasView.h"
#include "frame/EcsStartup.h"
#include "frame/GameSaves.h"
#include "frame/SceneData.h"
#include "levels/RefusedLevelView.h"
#include "kestrum/Service.h"
#include "match/GameSession.h"
#include "match/LeaderboardService.h"
#include "match/MatchComponents.h"
#include "runners/CharacterView.h"
#include "runners/RunnerComponents.h"
#include "runners/StageBlockBridge.h"
#include "runners/StageTransitionPoint.h"
#include "runners/StageView.h"
#include "wallet/MoneyService.h"

namespace Client {
namespace {

constexpr float kTapInterval = 0.5f;      // seconds between taps on a button that did not react
constexpr float kRepathSeconds = 0.3f;    // how often a path along the navmesh is planned again
constexpr float kCornerReached = 0.4f;    // a path corner this close counts as passed
constexpr float kBridgeApproach = 1.2f;   // how far before a stair's foot the bot lines up
constexpr float kLinedUp = 0.5f;          // close enough to the lining-up point
constexpr float kClimbGiveUp = 10;        // seconds on a way up before the bot plans again
constexpr float kReplanSeconds = 30;      // seconds collecting for one way before choosing again
constexpr float kStuckSeconds = 1.2f;     // no progress for this long while steering: stuck
constexpr float kUnstickSeconds = 0.6f;   // then steer aside for this long
constexpr float kMinSpeed = 0.5f;         // units per second that count as progress
constexpr float kBlockChoiceSlack = 0.8f; // blocks this much farther than the nearest are as good
constexpr float kReactionMin = 0.1f;      // seconds the thumb takes to move after the race starts
constexpr float kReactionMax = 0.6f;

// The casual player (a new player's thumb, measured by eye on a phone).
constexpr float kCasualReactionMin = 0.6f;   // seconds before it first moves
constexpr float kCasualReactionMax = 1.5f;
constexpr float kCasualLag = 0.35f;           // seconds between seeing and steering
constexpr float kCasualWobble = 0.45f;       // radians the steering strays, as a spread
constexpr float kCasualWobblePull = 1.2f;    // per second: how fast a stray corrects itself
constexpr float kCasualClimbWobble = 0.2f;   // share of the stray left while climbing
constexpr float kCasualLinedUp = 1.1f;       // it lines up roughly: its late thumb overshoots a finer mark
constexpr float kCasualWorseBlock = 0.45f;   // chance it runs to a block farther than the nearest
constexpr float kCasualWorseReach = 5.0f;    // how much farther such a block may be
constexpr float kCasualOverGather = 0.7f;    // chance it gathers more than the way needs
constexpr int kCasualExtraMax = 5;           // blocks at most it gathers beyond the need
constexpr float kCasualPauseMax = 2.5f;      // seconds at most it stands before a way up

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }

int StageIndexOf(const Character& character) {
  const StageView* stage = character.stage.get();
  return stage ? stage->transform()->GetSiblingIndex() : 0;
}

StageView* StageAt(const SceneData& data, int index) {
  if (!data.stagesParent || index < 0 || index >= data.stagesParent->childCount()) return nullptr;
  return data.stagesParent->GetChild(index)->gameObject()->GetComponent<StageView>();
}

engine::GameObject* FindTagged(engine::Transform* root, const char* tag) {
  if (!root) return nullptr;
  if (root->gameObject()->CompareTag(tag)) return root->gameObject();
  for (engine::Transform* child : root->children())
    if (engine::GameObject* found = FindTagged(child, tag)) return found;
  return nullptr;
}

// Blocks needed to climb `height` with the stack, and one to spare for a bump on the way.
int BlocksForHeight(float height) { return static_cast<int>(std::ceil(height / kBlockSizeY - 0.01f)) + 1; }

}  // namespace

AutoplayBot::AutoplayBot(int matches, Output output, unsigned long long seed, Kind kind)
    : _matches(matches),
      _output(std::move(output)),
      _seed(seed),
      _kind(kind),
      _random(static_cast<unsigned>(seed % 2147483646u) + 1) {
  _loadHook = engine::Loop::AddHook(engine::LoopPhase::AfterLateUpdate, [this] { BeforeSceneLoad(); });
}

bool AutoplayBot::IsBotName(const std::string& name) { return name == "expert" || name == "casual" || name == "idle"; }
std::string AutoplayBot::BotNamesText() { return "expert, casual, idle"; }
AutoplayBot::Kind AutoplayBot::KindOf(const std::string& name) {
  if (name == "idle") return Kind::Idle;
  return name == "casual" ? Kind::Casual : Kind::Expert;
}
const char* AutoplayBot::NameOf(Kind kind) {
  switch (kind) {
    case Kind::Idle: return "idle";
    case Kind::Casual: return "casual";
    case Kind::Expert: break;
  }
  return "expert";
}

AutoplayBot::~AutoplayBot() {
  engine::Loop::RemoveHook(_loadHook);
  engine::Joystick::Main().SetScriptedDirection(std::nullopt);
}

void AutoplayBot::BeforeSceneLoad() {
  if (_loadsNextLevelAtEnd || done() || !_resultsSeen || !_matchStarted || matchesPlayed() + 1 < _matches) return;
  engine::SceneManager& scenes = engine::SceneManager::Get();
  if (scenes.PendingLoad().empty()) return;
  Report(true);
  scenes.CancelPendingLoad();
}

std::string AutoplayBot::Describe(const AutoplayMatch& m) {
  if (m.timedOut) return fmt::format("{} lose: the match time limit of {:.0f} s ran out", m.level, m.seconds);
  if (!m.finished && !m.decided) return fmt::format("{} unfinished after {:.1f} s", m.level, m.seconds);
  if (!m.finished) return fmt::format("{} {}, unfinished after {:.1f} s", m.level, m.isWin ? "win" : "lose", m.seconds);
  return fmt::format("{} {} place {} in {:.1f} s, coins +{} (balance {})", m.level, m.isWin ? "win" : "lose", m.place,
                     m.seconds, m.coins, m.balance);
}

void AutoplayBot::AfterFrame() {
  if (done()) return;
  if (WatchAd()) return;
  _tapCooldown = std::max(0.0f, _tapCooldown - engine::Time::deltaTime);
  if (FindRefusedLevel()) return;
  if (!engine::SceneManager::Get().PendingLoad().empty()) return;  // the scene goes at the end of this frame
  if (!FindLevel()) return;
  if (_matchSeconds > 0 && !_outcomeSeen && engine::Time::time - _levelStart > _matchSeconds) {
    TimeOut();
    return;
  }
  PlayStartScreen();
  PlayRace();
  PlayResults();
}

// An ad covers the game: nothing below can be tapped, so the bot only skips it once the
// skip button comes, as an impatient player does.
bool AutoplayBot::WatchAd() {
  const AdOverlay* overlay = AdOverlay::Instance();
  if (!overlay || !overlay->IsBlocking()) return false;
  Tap(overlay->skipButton());
  return true;
}

void AutoplayBot::Finish() {
  if (_matchStarted && !done()) {
    if (!_outcomeSeen) {
      const GameSession* session = Kestrum::Service<GameSession>::Get(false);
      _current.seconds = engine::Time::time - (session ? session->startLevelTime : 0);
      if (_raceStart >= 0) _raceSeconds = engine::Time::time - _raceStart;
    }
    Report(false);
  }
  engine::Joystick::Main().SetScriptedDirection(std::nullopt);
}

// ---- following the level ---------------------------------------------------------------

bool AutoplayBot::FindRefusedLevel() {
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  engine::GameObject* root = scene ? scene->FindRoot("RefusedLevel") : nullptr;
  const RefusedLevelView* view = root ? root->GetComponent<RefusedLevelView>() : nullptr;
  if (!view) return false;
  if (_refusedLevel.empty()) {
    _refusedLevel = view->level;
    _refusedMessages = view->messages;
    engine::Application::Quit();  // a run that cannot play its level stops and says so
  }
  return true;
}

// The match ran out of time: a loss; the level is played again, as after any loss.
void AutoplayBot::TimeOut() {
  _current.timedOut = true;
  _current.decided = false;
  _current.seconds = _matchSeconds;
  if (_raceStart >= 0) _raceSeconds = engine::Time::time - _raceStart;
  _matchStarted = true;  // reported even when the race never began
  Report(false);
  SetDirection(glm::vec2(0));
  if (!done()) engine::SceneManager::Get().LoadScene(_level.name);
  _level = Level{};
}

bool AutoplayBot::FindLevel() {
  engine::Scene* scene = engine::SceneManager::Get().ActiveScene();
  engine::GameObject* holder = scene ? scene->FindRoot("SceneData") : nullptr;
  SceneData* data = holder ? holder->GetComponent<SceneData>() : nullptr;
  EcsStartup* startup = holder ? holder->GetComponent<EcsStartup>() : nullptr;
  if (_level.sceneData.get() != data || !data) {
    // The results screen asks for the next level as it goes, and the scene is replaced at
    // the end of that frame: the match is over.
    if (_resultsSeen && _matchStarted) Report(true);
    _resultsSeen = false;
  }
  if (!data || !startup || !startup->world()) {
    _level = Level{};
    return false;
  }
  if (_level.sceneData.get() != data) {
    _level.sceneData = data;
    _level.name = scene->name();
    OnNewLevel();
  }
  _level.canvasView = startup->canvasView;
  _level.world = startup->world();
  return true;
}

void AutoplayBot::OnNewLevel() {
  _current = AutoplayMatch{};
  _levelStart = engine::Time::time;
  _current.level = _level.name;
  _matchStarted = _outcomeSeen = _resultsSeen = false;
  _recorder.Reset();
  _raceStart = -1;
  _raceSeconds = 0;
  _reactionTime = _kind == Kind::Casual
                      ? std::uniform_real_distribution<float>(kCasualReactionMin, kCasualReactionMax)(_random)
                      : std::uniform_real_distribution<float>(kReactionMin, kReactionMax)(_random);
  _wanted.clear();
  _felt = glm::vec2(0);
  _noiseAngle = 0;
  _extraBlocks = 0;
  _hesitation = 0;
  _targetBlock = nullptr;
  _way = Way::None;
  _wayStage = -1;
  _path.clear();
  _stillTime = _unstickTime = 0;
  SetDirection(glm::vec2(0));
}

void AutoplayBot::Report(bool finished) {
  _current.finished = finished;
  if (const GameSaves* saves = Kestrum::Service<GameSaves>::Get(false); saves && saves->moneyService)
    _current.balance = saves->moneyService->amount();
  MatchReport& report = _current.report;
  report.level = _current.level;
  report.seed = _seed;
  report.bot = NameOf(_kind);
  report.place = _current.place;
  report.coins = _current.coins;
  _recorder.Finish(report, _current.decided, _current.isWin, _crownTaken, _raceSeconds);
  if (_current.timedOut) {
    report.result = "lose";
    report.end = "time";
  }
  _played.push_back(_current);
  if (_output) _output(_current, Describe(_current));
  _matchStarted = false;
  if (done()) engine::Application::Quit();
}

// ---- the screens -----------------------------------------------------------------------

void AutoplayBot::PlayStartScreen() {
  engine::ecs::World& world = *_level.world;
  if (!_matchStarted && (!world.Filter<GameWaitPlayers>().End().Empty() || !world.Filter<GameState>().End().Empty())) {
    _matchStarted = true;
    return;
  }
  if (world.Filter<GameFirstClick>().End().Empty() || !_level.canvasView || _tapCooldown > 0) return;
  if (Tap(FindButton(_level.canvasView->startScreen, "start.start"))) _tapCooldown = kTapInterval;
}

void AutoplayBot::PlayRace() {
  engine::ecs::World& world = *_level.world;
  const engine::ecs::Entity raceEntity = world.Filter<GameState>().End().First();
  if (raceEntity == engine::ecs::kNoEntity) return;
  const GameState& race = world.Get<GameState>(raceEntity);
  if (race.state == GameState::State::GameOver) {
    if (!_outcomeSeen) {
      _outcomeSeen = true;
      _current.decided = true;
      _current.isWin = race.isWin;
      const GameSession* session = Kestrum::Service<GameSession>::Get(false);
      _current.seconds = engine::Time::time - (session ? session->startLevelTime : 0);
      if (_raceStart >= 0) _raceSeconds = engine::Time::time - _raceStart;
      _crownTaken = false;
      for (const engine::ecs::Entity e : world.Filter<Character>().End())
        _crownTaken = _crownTaken || world.Get<Character>(e).isWinner;
      SetDirection(glm::vec2(0));
    }
    return;
  }
  if (race.state != GameState::State::Run) return;
  if (_raceStart < 0) _raceStart = engine::Time::time;
  RecordRace(engine::Time::time - _raceStart);
  if (_kind == Kind::Idle || _raceSeconds < _reactionTime) {
    SetDirection(glm::vec2(0));
    return;
  }

  const CharacterView* view = _level.sceneData->playerView;
  const engine::ecs::Entity player = view ? view->GetEntity() : engine::ecs::kNoEntity;
  const Character* character = player >= 0 ? world.TryGet<Character>(player) : nullptr;
  if (!character || world.Has<DieFlag>(player)) {
    SetDirection(glm::vec2(0));
    return;
  }
  Steer(*character, StageIndexOf(*character));
}

void AutoplayBot::RecordRace(float raceTime) {
  _raceSeconds = raceTime;
  _recorder.Sample(*_level.world, *_level.sceneData, raceTime);
}

void AutoplayBot::PlayResults() {
  engine::ecs::World& world = *_level.world;
  const engine::ecs::Entity e = world.Filter<FinalStatsScreen>().End().First();
  if (e == engine::ecs::kNoEntity) return;
  const FinalStatsScreen& screen = world.Get<FinalStatsScreen>(e);
  _resultsSeen = true;
  const View::FinalStatsScreen* view = _level.canvasView ? _level.canvasView->finalStatsScreen : nullptr;
  if (view && view->placeLabel) {
    const std::string& text = view->placeLabel->text;  // "PLACE: 2"
    const size_t digits = text.find_first_of("0123456789");
    if (digits != std::string::npos) _current.place = std::atoi(text.c_str() + digits);
  }
  if (screen.state == FinalStatsScreen::State::Destroy) {
    _current.coins = screen.reward;  // the plain choice pays the base reward
    return;
  }
  if (screen.state != FinalStatsScreen::State::Run || screen.isExitClick || _tapCooldown > 0) return;
  if (view && Tap(view->coinButton)) _tapCooldown = kTapInterval;
}

bool AutoplayBot::Tap(const engine::UiButton* button) {
  if (!button || !button->gameObject()->activeInHierarchy()) return false;
  const auto* rect = button->gameObject()->GetComponent<engine::UiRect>();
  if (!rect) return false;
  const glm::vec2 point = rect->screenRect().center();
  if (engine::UiSystem::TapTargetAt(point) != button->gameObject()) return false;  // covered by something else
  engine::Input::FeedTap(point);
  return true;
}

engine::UiButton* AutoplayBot::FindButton(const engine::Component* root, const std::string& widget) {
  if (!root) return nullptr;
  for (engine::UiButton* button : root->gameObject()->GetComponentsInChildren<engine::UiButton>())
    if (button->widgetName() == widget) return button;
  return nullptr;
}

// ---- steering --------------------------------------------------------------------------

const engine::GameObject* AutoplayBot::Crown(const SceneData& data) {
  const engine::GameObject* kept = _crown.get();
  if (kept && data.stagesParent && kept->transform()->IsChildOf(data.stagesParent) && kept->CompareTag(kTagCrown))
    return kept;
  _crown = FindTagged(data.stagesParent, kTagCrown);
  return _crown.get();
}

void AutoplayBot::Steer(const Character& player, int stageIndex) {
  const float dt = engine::Time::deltaTime;
  _moveTime += dt;
  _pathAge += dt;
  if (Unstick(dt)) return;
  if (stageIndex != _wayStage || (_move != Move::Climb && _moveTime > kReplanSeconds)) ChooseWay(player, stageIndex);

  const SceneData& data = *_level.sceneData;
  const glm::vec3 feet = data.playerView->transform()->position();
  if (_way == Way::Crown) {
    if (const engine::GameObject* crown = Crown(data)) GoTo(crown->transform()->position());
    return;
  }
  if (_way == Way::None || !_wayView) {
    SetDirection(glm::vec2(0));
    return;
  }

  const int needed = BlocksNeeded(player);
  switch (_move) {
    case Move::Collect:
      // The casual player's extra blocks are forgotten once gathering drags on.
      if (player.boxCount >= needed + (_moveTime > kReplanSeconds / 2 ? 0 : _extraBlocks)) {
        _move = Move::Approach;
        _moveTime = 0;
        break;
      }
      if (engine::Transform* block = ChooseBlock(StageAt(data, stageIndex), feet)) {
        GoTo(block->position());
      } else {
        SetDirection(glm::vec2(0));  // every block is taken: wait for them to come back
      }
      return;
    case Move::Approach:
    case Move::Climb:
      break;
  }
  if (player.boxCount < needed - (_move == Move::Climb ? 1 : 0)) {
    _move = Move::Collect;  // bumped, or the way costs more than thought
    _moveTime = 0;
    return;
  }
  if (_move == Move::Climb && _moveTime > kClimbGiveUp) {
    ChooseWay(player, stageIndex);
    return;
  }

  if (_way == Way::Bridge) {
    const auto* bridge = static_cast<const View::StageBlockBridge*>(_wayView.get());
    const glm::vec3 lineUp = bridge->transform()->TransformPoint(glm::vec3(0, 0, -kBridgeApproach));
    if (_move == Move::Approach) {
      if (glm::distance(Flat(feet), Flat(lineUp)) > (_kind == Kind::Casual ? kCasualLinedUp : kLinedUp)) {
        GoTo(lineUp);
        return;
      }
      if (_hesitation > 0) {
        _hesitation -= engine::Time::deltaTime;
        SetDirection(glm::vec2(0));
        return;
      }
      _move = Move::Climb;
      _moveTime = 0;
    }
    ClimbBridge(feet);
  } else {
    const auto* point = static_cast<const StageTransitionPoint*>(_wayView.get());
    if (_move == Move::Approach) {
      if (glm::distance(Flat(feet), Flat(point->startPoint->position())) > std::max(point->startDistance, _kind == Kind::Casual ? kCasualLinedUp : kLinedUp)) {
        GoTo(point->startPoint->position());
        return;
      }
      if (_hesitation > 0) {
        _hesitation -= engine::Time::deltaTime;
        SetDirection(glm::vec2(0));
        return;
      }
      _move = Move::Climb;
      _moveTime = 0;
    }
    ClimbLedge();
  }
}

// Of the ways up from this stage, the one that costs the fewest blocks (the nearer of equals).
void AutoplayBot::ChooseWay(const Character& player, int stageIndex) {
  const SceneData& data = *_level.sceneData;
  _wayStage = stageIndex;
  _move = Move::Collect;
  _moveTime = 0;
  _path.clear();
  _wayView = nullptr;
  DrawCasualHabits();
  const int last = data.stagesParent ? data.stagesParent->childCount() - 1 : 0;
  if (stageIndex >= last) {
    _way = Way::Crown;
    return;
  }
  const StageView* stage = StageAt(data, stageIndex);
  const StageView* next = StageAt(data, stageIndex + 1);
  _way = Way::None;
  if (!stage || !next) return;

  const glm::vec3 feet = data.playerView->transform()->position();
  int bestCost = std::numeric_limits<int>::max();
  float bestDistance = std::numeric_limits<float>::max();
  const auto consider = [&](Way way, engine::Component* view, int cost, const glm::vec3& at) {
    const float distance = glm::distance(Flat(feet), Flat(at));
    if (cost < bestCost || (cost == bestCost && distance < bestDistance)) {
      bestCost = cost;
      bestDistance = distance;
      _way = way;
      _wayView = view;
    }
  };
  for (View::StageBlockBridge* bridge : stage->blockBridges)
    if (bridge) consider(Way::Bridge, bridge, BridgeBlocksNeeded(*bridge, player), bridge->transform()->position());
  const int ledgeCost = BlocksForHeight(next->height - stage->height);
  for (StageTransitionPoint* point : stage->transitionPoints)
    if (point && point->startPoint && point->endPoint) consider(Way::Ledge, point, ledgeCost, point->startPoint->position());
}

int AutoplayBot::BlocksNeeded(const Character& player) const {
  if (_way == Way::Ledge) {
    const SceneData& data = *_level.sceneData;
    const StageView* stage = StageAt(data, _wayStage);
    const StageView* next = StageAt(data, _wayStage + 1);
    return stage && next ? BlocksForHeight(next->height - stage->height) : 0;
  }
  if (_way != Way::Bridge || !_wayView) return 0;
  return BridgeBlocksNeeded(*static_cast<const View::StageBlockBridge*>(_wayView.get()), player);
}

// One block per step that is not the player's own yet, and one to spare.
int AutoplayBot::BridgeBlocksNeeded(const View::StageBlockBridge& bridge, const Character& player) const {
  const engine::ecs::World& world = *_level.world;
  const engine::ecs::Entity bridgeEntity = bridge.GetEntity();
  const StageBlockBridge* steps = bridgeEntity >= 0 ? world.TryGet<StageBlockBridge>(bridgeEntity) : nullptr;
  const engine::ecs::PackedEntity me = world.Pack(player.view->GetEntity());
  int unpaid = 0;
  for (int i = 0; i < bridge.length; ++i)
    if (!steps || EcsComponentExtension::GetBlockOwner(*steps, i) != me) ++unpaid;
  return unpaid == 0 ? 0 : unpaid + 1;
}

engine::Transform* AutoplayBot::NearestBlock(const StageView* stage, const glm::vec3& from) const {
  if (!stage || !stage->blocksParent) return nullptr;
  engine::Transform* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (engine::Transform* block : stage->blocksParent->children()) {
    const engine::GameObject* object = block->gameObject();
    if (!object->activeInHierarchy() || !object->CompareTag(kTagBox)) continue;
    const float distance = glm::distance(Flat(from), Flat(block->position()));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = block;
    }
  }
  return best;
}

engine::Transform* AutoplayBot::ChooseBlock(const StageView* stage, const glm::vec3& from) {
  if (!stage || !stage->blocksParent) return nullptr;
  engine::Transform* kept = _targetBlock.get();
  if (kept && kept->parent() == stage->blocksParent && kept->gameObject()->activeInHierarchy() &&
      kept->gameObject()->CompareTag(kTagBox))
    return kept;
  const engine::Transform* nearest = NearestBlock(stage, from);
  if (!nearest) return nullptr;
  float slack = kBlockChoiceSlack;
  if (_kind == Kind::Casual && std::uniform_real_distribution<float>(0, 1)(_random) < kCasualWorseBlock)
    slack = kCasualWorseReach;
  const float nearestDistance = glm::distance(Flat(from), Flat(nearest->position()));
  std::vector<engine::Transform*> nearBlocks;
  for (engine::Transform* block : stage->blocksParent->children()) {
    const engine::GameObject* object = block->gameObject();
    if (object->activeInHierarchy() && object->CompareTag(kTagBox) &&
        glm::distance(Flat(from), Flat(block->position())) <= nearestDistance + slack)
      nearBlocks.push_back(block);
  }
  _targetBlock = nearBlocks[std::uniform_int_distribution<size_t>(0, nearBlocks.size() - 1)(_random)];
  return _targetBlock.get();
}

void AutoplayBot::GoTo(const glm::vec3& target) {
  const glm::vec3 feet = _level.sceneData->playerView->transform()->position();
  const engine::NavMesh* mesh = engine::Navigation::Get().mesh();
  if (mesh && (_path.empty() || _pathAge > kRepathSeconds || glm::distance(target, _pathTarget) > 0.3f)) {
    const engine::NavPath path = mesh->CalculatePath(feet, target);
    _path = path.status == engine::NavPathStatus::Invalid ? std::vector<glm::vec3>{} : path.corners;
    _pathTarget = target;
    _pathAge = 0;
  }
  glm::vec3 aim = target;
  for (size_t i = 1; i < _path.size(); ++i) {
    if (glm::distance(Flat(_path[i]), Flat(feet)) > kCornerReached) {
      aim = _path[i];
      break;
    }
  }
  SetDirection(Flat(aim - feet));
}

// Up the stair along its middle line, turning in gently when off it.
void AutoplayBot::ClimbBridge(const glm::vec3& feet) {
  const auto* bridge = static_cast<const View::StageBlockBridge*>(_wayView.get());
  const glm::vec3 local = bridge->transform()->InverseTransformPoint(feet);
  const glm::vec3 ahead = bridge->transform()->TransformPoint(glm::vec3(0, local.y, local.z + 1.0f));
  SetDirection(Flat(ahead - feet));
}

void AutoplayBot::ClimbLedge() {
  const auto* point = static_cast<const StageTransitionPoint*>(_wayView.get());
  const glm::vec3 feet = _level.sceneData->playerView->transform()->position();
  // Past the end point as well: the climb is over once the ground check finds the next stage.
  const glm::vec3 end = point->endPoint->position();
  const glm::vec3 beyond = end + (end - point->startPoint->position());
  SetDirection(Flat(beyond - feet));
}

void AutoplayBot::SetDirection(glm::vec2 direction) {
  const float length = glm::length(direction);
  glm::vec2 steer = length > 1e-4f ? direction / length : glm::vec2(0);
  if (_kind == Kind::Casual) steer = CasualDirection(steer);
  engine::Joystick::Main().SetScriptedDirection(steer);
}

glm::vec2 AutoplayBot::CasualDirection(glm::vec2 wanted) {
  const float dt = engine::Time::deltaTime;
  const float now = engine::Time::time;
  // The stray wanders and drifts back: a thumb that is roughly, never exactly, on course.
  // On a stair or at a ledge even a new player steers with care.
  const float wobble = _move == Move::Climb ? kCasualWobble * kCasualClimbWobble : kCasualWobble;
  const float kick = std::normal_distribution<float>(0, 1)(_random) * wobble * std::sqrt(2 * kCasualWobblePull * dt);
  _noiseAngle += -kCasualWobblePull * _noiseAngle * dt + kick;
  if (glm::dot(wanted, wanted) > 0) {
    const float c = std::cos(_noiseAngle), s = std::sin(_noiseAngle);
    wanted = glm::vec2(wanted.x * c - wanted.y * s, wanted.x * s + wanted.y * c);
  }
  _wanted.push_back({now, wanted});
  while (!_wanted.empty() && _wanted.front().time <= now - kCasualLag) {
    _felt = _wanted.front().direction;
    _wanted.pop_front();
  }
  return _felt;
}

void AutoplayBot::DrawCasualHabits() {
  _extraBlocks = 0;
  _hesitation = 0;
  if (_kind != Kind::Casual) return;
  std::uniform_real_distribution<float> chance(0, 1);
  if (chance(_random) < kCasualOverGather) _extraBlocks = std::uniform_int_distribution<int>(1, kCasualExtraMax)(_random);
  _hesitation = chance(_random) * kCasualPauseMax;
}

// Steering without getting anywhere (a wall corner, another runner): step aside for a moment.
bool AutoplayBot::Unstick(float dt) {
  const glm::vec3 position = _level.sceneData->playerView->transform()->position();
  const float moved = glm::distance(Flat(position), Flat(_lastPosition));
  _lastPosition = position;
  if (_unstickTime > 0) {
    _unstickTime -= dt;
    engine::Joystick::Main().SetScriptedDirection(_unstickDirection);
    return true;
  }
  const glm::vec2 steering = engine::Joystick::Main().direction();
  const bool steeringSomewhere = glm::dot(steering, steering) > 0.01f;
  _stillTime = steeringSomewhere && dt > 0 && moved < kMinSpeed * dt ? _stillTime + dt : 0;
  if (_stillTime < kStuckSeconds) return false;
  _stillTime = 0;
  _unstickTime = kUnstickSeconds;
  // Turned well away from the way that got nowhere, to the left or the right.
  const float turn = glm::radians(std::uniform_real_distribution<float>(90, 150)(_random)) *
                     (std::uniform_int_distribution<int>(0, 1)(_random) ? 1.0f : -1.0f);
  const glm::vec2 d = glm::normalize(steering);
  _unstickDirection = glm::vec2(d.x * std::cos(turn) - d.y * std::sin(turn), d.x * std::sin(turn) + d.y * std::cos(turn));
  _path.clear();
  engine::Joystick::Main().SetScriptedDirection(_unstickDirection);
  return true;
}

}  // namespace Client
