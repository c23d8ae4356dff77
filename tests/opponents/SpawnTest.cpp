// Bringing opponents into the match: nicknames, colours, types, speeds and the components
// their behaviours and the runner mechanics work on.
#include <algorithm>
#include <set>

#include "opponents/OpponentTestSupport.h"
#include "runners/MaterialLook.h"

namespace opponenttest {
namespace {

using Client::EnemyType;

// Spawns opponents by command and checks what each body and its entity receive. A test builds
// inactive bodies, adjusts config or views, starts the pipeline, which creates the single
// EnemiesParameters entity with the shuffled nicknames, then issues EnemyInitCmd by id and runs a
// frame. The id ties everything together: it is the body's child index, its place in the nickname
// pool and the source of its colour. Random draws are scripted where exact values matter.
class OpponentSpawnTest : public OpponentLevel {
 protected:
  void BuildBodies(int n) {
    AddStage(0);
    // Bodies stand 2 apart from x -4, so five of them reach x 4. The order of creation gives the
    // ids, as the id is the child index under the opponents' parent.
    for (int i = 0; i < n; ++i) AddOpponentBody(glm::vec3(-4 + 2 * i, 0, 0));
  }
  const Client::EnemiesParameters& Parameters() {
    auto& filter = world.Filter<Client::EnemiesParameters>().End();
    // Needs the pipeline started, as the entity does not exist before that.
    return world.Get<Client::EnemiesParameters>(filter.First());
  }
};

TEST_F(OpponentSpawnTest, EachOpponentIsNamedByItsIdInTheShuffledPool) {
  BuildBodies(3);
  // Opened before the start, since the speed line is logged during it.
  engine::LogCapture log;
  StartOpponents();
  EXPECT_EQ(log.Count("EnemiesPrms| speed:3"), 1) << "the pipeline's start logs the base speed once";
  ASSERT_EQ(Count<Client::EnemiesParameters>(), 1) << "one parameters entity per world";
  // A copy, taken before any spawn, so the names below are compared with the pool as it was at the
  // start.
  std::vector<std::string> pool = Parameters().nicknames;
  std::vector<std::string> sortedPool = pool, sortedConfig = config.nicknames;
  std::sort(sortedPool.begin(), sortedPool.end());
  std::sort(sortedConfig.begin(), sortedConfig.end());
  EXPECT_EQ(sortedPool, sortedConfig) << "the pool holds exactly the configured nicknames";
  EXPECT_NE(pool, config.nicknames) << "in shuffled order (seeded: this draw changes the order)";

  SpawnCommands({0, 1, 2});
  Frames(1);
  EXPECT_EQ(Count<Client::EnemyInitCmd>(), 0) << "every command of the frame is handled in that frame";
  std::set<std::string> names;
  for (int id = 0; id < 3; ++id) {
    const Client::CharacterView* view = OpponentView(id);
    EXPECT_TRUE(view->gameObject()->activeSelf()) << "opponent " << id << " is activated";
    EXPECT_EQ(view->nicknameLabel->text, pool[id]) << "opponent " << id << " takes the pool's entry " << id;
    names.insert(view->nicknameLabel->text);
  }
  EXPECT_EQ(names.size(), 3u) << "no two opponents share a nickname";
}

TEST_F(OpponentSpawnTest, ColoursRepeatByIdModuloTheMaterialCount) {
  BuildBodies(5);
  StartOpponents();
  SpawnCommands({0, 1, 2, 3, 4});
  Frames(1);
  // Five ids over three materials: 3 % 3 = 0 gives Red again and 4 % 3 = 1 gives Green again.
  const char* expected[] = {"Red", "Green", "Blue", "Red", "Green"};
  for (int id = 0; id < 5; ++id) {
    const Client::CharacterView* view = OpponentView(id);
    const Client::Character& character = CharacterOf(OpponentEntity(id));
    EXPECT_EQ(character.blockMaterial.name, expected[id]) << "opponent " << id << "'s blocks take its colour";
    // The bodies are built with the slots Skin, Body and Eyes, so only index 1 may change.
    const auto& slots = view->meshRenderer->sharedMaterials;
    ASSERT_EQ(slots.size(), 3u) << "the renderer keeps its slots";
    EXPECT_EQ(slots[1], Client::MaterialLook::Get(character.blockMaterial)) << "the body slot shows the colour";
    EXPECT_EQ(slots[0]->name, "Skin") << "the other slots stay as they were";
    EXPECT_EQ(slots[2]->name, "Eyes") << "the other slots stay as they were";
  }
  // Compares pointers: opponents of one colour share the same material object, not two equal
  // copies.
  EXPECT_EQ(OpponentView(0)->meshRenderer->sharedMaterials[1], OpponentView(3)->meshRenderer->sharedMaterials[1])
      << "opponents 0 and 3 share a colour";
  EXPECT_EQ(OpponentView(1)->meshRenderer->sharedMaterials[1], OpponentView(4)->meshRenderer->sharedMaterials[1])
      << "opponents 1 and 4 share a colour";
}

// The view's settings, or the two draws (type, then switching) when randomised; the speed
// draw comes after them.
TEST_F(OpponentSpawnTest, TypeAndSwitchingComeFromTheViewUnlessRandomised) {
  struct Case {
    bool isRandomized;
    EnemyType viewType;
    bool viewSwitch;
    // The type and switch draws count only when isRandomized is set.
    int typeDraw;
    float switchDraw;
    EnemyType type;
    bool switches;
  };
  // Each row sets the view against the draws, so using the wrong source fails. In the first row
  // the draws 0 and 0.0 would give Calm without switching, but the view's Aggresive with switching
  // must win. In the randomised rows a type draw of 1 means Aggresive and 0 Calm, and switching
  // needs a draw above one half: 0.5 leaves it off, 0.51 turns it on.
  const Case cases[] = {
      {false, EnemyType::Aggresive, true, 0, 0.0f, EnemyType::Aggresive, true},
      {false, EnemyType::Calm, false, 1, 1.0f, EnemyType::Calm, false},
      {true, EnemyType::Calm, false, 1, 0.9f, EnemyType::Aggresive, true},
      {true, EnemyType::Aggresive, true, 0, 0.5f, EnemyType::Calm, false},
      {true, EnemyType::Aggresive, false, 0, 0.51f, EnemyType::Calm, true},
  };
  BuildBodies(static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto* view = OpponentView(static_cast<int>(i))->gameObject()->GetComponent<Client::EnemyView>();
    view->isRandomized = cases[i].isRandomized;
    view->enemyType = cases[i].viewType;
    view->shouldSwitchTypeWithPeriod = cases[i].viewSwitch;
  }
  StartOpponents();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const float speedDraw = 0.25f;  // Range(-0.7, 0.6) at a quarter: -0.375
    engine::Random::ScriptInts({c.typeDraw});
    // A view that is not randomised makes no switch draw, so only the speed value is queued. With
    // a surplus 0.0 in front, the speed would come out as 3 - 0.7 = 2.3 instead of 2.625.
    engine::Random::ScriptValues(c.isRandomized ? std::deque<float>{c.switchDraw, speedDraw} : std::deque<float>{speedDraw});
    // One spawn per frame, so the scripted draws serve this opponent alone.
    SpawnCommands({static_cast<int>(i)});
    Frames(1);
    const Client::Enemy& enemy = EnemyOf(OpponentEntity(static_cast<int>(i)));
    EXPECT_EQ(enemy.enemyType, c.type) << "case " << i << ": the opponent's type";
    EXPECT_EQ(enemy.isSwitchTypeActive, c.switches) << "case " << i << ": whether it switches types";
    EXPECT_FLOAT_EQ(OpponentView(static_cast<int>(i))->navAgent->speed, 3 - 0.375f)
        << "case " << i << ": the speed draw follows the type draws";
    // Drops draws that went unused, such as the type draw of a view that is not randomised, before
    // the next case.
    engine::Random::ClearScript();
  }
}

TEST_F(OpponentSpawnTest, TheLevelsBehaviourChoosesTheAiComponent) {
  struct Case {
    Client::EnemyAiType aiType;
    bool defaultAi;
    bool bridgeAi;
  };
  const Case cases[] = {
      {Client::EnemyAiType::Default, true, false},
      {Client::EnemyAiType::BlockBridge, false, true},
      {static_cast<Client::EnemyAiType>(7), false, false},
  };
  BuildBodies(static_cast<int>(std::size(cases)));
  StartOpponents();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int id = static_cast<int>(i);
    // Changed after the start and between spawns: the behaviour is read when a command is handled,
    // not once for the world.
    sceneData->enemyAiType = cases[i].aiType;
    SpawnCommands({id});
    Frames(1);
    const Entity e = OpponentEntity(id);
    ASSERT_NE(e, -1) << "case " << i << ": the body knows its entity";
    EXPECT_EQ(world.Has<Client::EnemyAiDefault>(e), cases[i].defaultAi) << "case " << i << ": default behaviour";
    EXPECT_EQ(world.Has<Client::Enemy_AiBridge>(e), cases[i].bridgeAi) << "case " << i << ": bridge behaviour";
    if (cases[i].bridgeAi) {
      EXPECT_EQ(world.Get<Client::Enemy_AiBridge>(e).state, Client::Enemy_AiBridge::State::UpdateStage)
          << "a bridge climber starts in Init and takes its first step in the frame it is spawned";
    }
    const Client::CharacterView* view = OpponentView(id);
    EXPECT_EQ(CharacterOf(e).view.get(), view) << "case " << i << ": its Character is its body";
    EXPECT_EQ(EnemyOf(e).view.get(), view->gameObject()->GetComponent<Client::EnemyView>()) << "Enemy names its view";
    EXPECT_EQ(EnemyOf(e).aiState, Client::EnemyAiState::None) << "it waits for the race start";
    EXPECT_TRUE(world.Has<Client::CharacterEye>(e)) << "it looks around";
    EXPECT_TRUE(world.Has<Client::Character_GroundCheck>(e)) << "its ground is checked";
    EXPECT_TRUE(world.Has<Client::NavAgentSync>(e)) << "its body follows its agent";
    EXPECT_FALSE(view->navAgent->updatePosition) << "the agent does not move the body itself";
    EXPECT_GE(view->navAgent->speed, 3 - 0.7f) << "speed at least the base minus 0.7";
    EXPECT_LE(view->navAgent->speed, 3 + 0.6f) << "speed at most the base plus 0.6";
  }
  // The player's name label is an entity of the same kind, so it is added to the expected count
  // when the level has a player view.
  auto& labels = world.Filter<Client::Nickname>().End();
  EXPECT_EQ(labels.Count(), static_cast<int>(std::size(cases)) + (sceneData->playerView ? 1 : 0))
      << "one name label entity per opponent";
  // Collected as a set, because the check needs each opponent's label to be present, whatever the
  // filter's order.
  std::set<const engine::Transform*> turned;
  for (const Entity e : labels) turned.insert(world.Get<Client::Nickname>(e).transform.get());
  for (int id = 0; id < static_cast<int>(std::size(cases)); ++id)
    EXPECT_TRUE(turned.count(OpponentView(id)->nicknameTransform)) << "opponent " << id << "'s label is kept turned";
}

TEST_F(OpponentSpawnTest, CommandsNamingNoBodyAreDroppedWithAMessage) {
  BuildBodies(2);
  StartOpponents();
  engine::LogCapture log;
  // The valid id comes last, so the two bad commands before it must not stop the handling of the
  // rest. With two bodies the valid ids are 0 and 1.
  SpawnCommands({-1, 5, 1});
  Frames(1);
  EXPECT_TRUE(log.Contains("Enemies| no opponent -1: the level has 2")) << "a negative id is reported";
  EXPECT_TRUE(log.Contains("Enemies| no opponent 5: the level has 2")) << "an id past the last body is reported";
  EXPECT_EQ(Count<Client::EnemyInitCmd>(), 0) << "the bad commands are dropped, not retried";
  EXPECT_EQ(Count<Client::Enemy>(), 1) << "only the valid command spawned an opponent";
  EXPECT_NE(OpponentEntity(1), -1) << "opponent 1 is live";
  EXPECT_FALSE(OpponentView(0)->gameObject()->activeSelf()) << "opponent 0 was not asked for";
}

TEST_F(OpponentSpawnTest, ACommandWaitsWhileThereAreNoParameters) {
  BuildBodies(1);
  StartOpponents();
  // Removed after the start, which is what creates it.
  world.DelEntity(world.Filter<Client::EnemiesParameters>().End().First());
  SpawnCommands({0});
  // Two frames, so a command that was merely handled late would show up too.
  Frames(2);
  EXPECT_EQ(Count<Client::EnemyInitCmd>(), 1) << "the command stays unprocessed";
  EXPECT_FALSE(OpponentView(0)->gameObject()->activeSelf()) << "and the body stays inactive";
}

// Content that breaks a precondition is reported; the opponent still joins the race.
struct BrokenContent {
  const char* what;
  int nicknames;
  int materials;
  // Size of the renderer's material list; the colour goes into index 1, so at least 2 are needed.
  int slots;
  const char* message;
};

// Derives from the spawn fixture to reuse BuildBodies.
class OpponentBrokenContentTest : public OpponentSpawnTest, public testing::WithParamInterface<BrokenContent> {};

TEST_P(OpponentBrokenContentTest, IsReportedAndTheOpponentStillJoins) {
  const BrokenContent& c = GetParam();
  BuildBodies(2);
  // Must come before the start, when the pool is filled from the config. A count of 1 cuts the
  // eight names to one, while 8 changes nothing, so the filler name is not used by these cases.
  config.nicknames.resize(static_cast<size_t>(c.nicknames), "Name");
  config.enemies.materials.resize(static_cast<size_t>(c.materials));
  OpponentView(1)->meshRenderer->sharedMaterials.resize(static_cast<size_t>(c.slots));
  StartOpponents();
  engine::LogCapture log;
  // Opponent 1 is asked for rather than 0, because a pool of one name still has an entry for id 0.
  SpawnCommands({1});
  Frames(1);
  EXPECT_TRUE(log.Contains(c.message)) << c.what << ": the broken content is named";
  EXPECT_NE(OpponentEntity(1), -1) << c.what << ": the opponent is spawned all the same";
  EXPECT_TRUE(OpponentView(1)->gameObject()->activeSelf()) << c.what << ": and its body shows";
}

// Each row breaks one thing and keeps the other two at their normal sizes of 8 nicknames, 3
// colours and 3 slots, so the message can come only from the broken one.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpponentBrokenContentTest,
    testing::Values(BrokenContent{"too few nicknames", 1, 3, 3, "Enemies| no nickname for opponent 1: the pool holds 1"},
                    BrokenContent{"no colours", 8, 0, 3, "Enemies| no opponent colours in the config"},
                    BrokenContent{"one material slot", 8, 3, 1, "Enemies| opponent 1 has 1 material slots"}));

}  // namespace
}  // namespace opponenttest
