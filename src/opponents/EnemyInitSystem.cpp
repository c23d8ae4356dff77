/*
 * Builds one shared nickname pool and base speed at start-up, then turns each pending command into
 * a live opponent on a body that already stands in the level. The command's id serves as child
 * index, nickname index and colour index at once. The body is checked before the entity is made,
 * so a refused command leaves no half-built opponent behind. A missing nickname, colour or agent
 * is only logged, and the opponent still spawns without it.
 */
#include "opponents/EnemyInitSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/GameObject.h"
#include "frame/Config.h"
#include "frame/SceneData.h"
#include "kestrum/ListExtension.h"
#include "opponents/CharacterEye.h"
#include "opponents/EnemyView.h"
#include "opponents/OpponentComponents.h"
#include "runners/CharacterView.h"
#include "runners/MaterialLook.h"
#include "runners/RunnerComponents.h"
#include "runners/RunnerPalette.h"

namespace Client::Systems {

void EnemyInitSystem::Inject(const engine::ecs::Injector& in) {
  _sceneData = in.Get<SceneData>();
  _config = in.Get<Config>();
  _parameters = &world->Filter<EnemiesParameters>().End();
  _commands = &world->Filter<EnemyInitCmd>().End();
}

void EnemyInitSystem::Init() {
  EnemiesParameters& parameters = world->Get<EnemiesParameters>(world->NewEntity());
  if (_config) {
    parameters.nicknames.insert(parameters.nicknames.end(), _config->nicknames.begin(), _config->nicknames.end());
    parameters.defaultSpeed = _config->enemyDefaultSpeed;
  } else {
    engine::Log::Error("EnemiesPrms| no config: opponents get no nicknames and speed 0");
  }
  // Shuffled once here, so an id can index the pool directly: different ids take different
  // entries, and no draw has to be remembered.
  Kestrum::ListExtension::Shuffle(parameters.nicknames);
  engine::Log::Info("EnemiesPrms| speed:{}", parameters.defaultSpeed);
}

void EnemyInitSystem::Run() {
  // Commands are consumed inside this loop, so they stay pending until Init has made the
  // parameters entity.
  for (const engine::ecs::Entity p : *_parameters) {
    const EnemiesParameters& parameters = world->Get<EnemiesParameters>(p);
    for (const engine::ecs::Entity command : *_commands) {
      Spawn(parameters, world->Get<EnemyInitCmd>(command).id);
      // A command that names no body is dropped too: it would fail again every frame.
      world->Del<EnemyInitCmd>(command);
    }
  }
}

namespace {

// The body of opponent `id`, or null (with an error line) when the level has none there.
engine::GameObject* FindBody(const SceneData* sceneData, int id) {
  const engine::Transform* parent = sceneData ? sceneData->enemiesParent : nullptr;
  if (!parent) {
    engine::Log::Error("Enemies| no opponents parent in the level: opponent {} not spawned", id);
    return nullptr;
  }
  // With 4 children, id 3 passes and id 4 is refused.
  if (id < 0 || id >= parent->childCount()) {
    engine::Log::Error("Enemies| no opponent {}: the level has {}", id, parent->childCount());
    return nullptr;
  }
  engine::GameObject* body = parent->GetChild(id)->gameObject();
  // Both views are required because Spawn dereferences them without a check of its own.
  if (!body->GetComponent<CharacterView>() || !body->GetComponent<EnemyView>()) {
    engine::Log::Error("Enemies| opponent {} '{}' lacks its runner or opponent view", id, body->name);
    return nullptr;
  }
  return body;
}

void SetNickname(CharacterView& view, const std::vector<std::string>& nicknames, int id) {
  // FindBody has already refused negative ids, so only the upper end is checked; with 5 names, id
  // 5 leaves the label as it was.
  if (id >= static_cast<int>(nicknames.size())) {
    engine::Log::Error("Enemies| no nickname for opponent {}: the pool holds {}", id, nicknames.size());
    return;
  }
  if (view.nicknameLabel) view.nicknameLabel->SetText(nicknames[static_cast<size_t>(id)]);
}

// The body colour goes into the second material slot; the carried blocks take it too. The
// colour is the Config's, or the colour-blind palette's when the player chose it.
void SetColour(Character& character, CharacterView& view, const Config* config, int id) {
  // The colour-blind palette works without a config, so missing colours are an error only while it
  // is off.
  if (!RunnerPalette::ColorBlind() && (!config || config->enemies.materials.empty())) {
    engine::Log::Error("Enemies| no opponent colours in the config: opponent {} keeps its look", id);
    return;
  }
  static const std::vector<MaterialAsset> kNone;
  const MaterialAsset material = RunnerPalette::OpponentLook(config ? config->enemies.materials : kNone, id);
  // Set before the renderer is looked at, so the carried blocks get their colour even when the
  // body cannot take it.
  character.blockMaterial = material;
  if (!view.meshRenderer) return;
  // A copy of the list is changed and assigned back whole; the slot is 1, so the list needs at
  // least two entries.
  std::vector<engine::MaterialPtr> shared = view.meshRenderer->sharedMaterials;
  if (static_cast<int>(shared.size()) <= EnemyInitSystem::kBodyMaterialSlot) {
    engine::Log::Error("Enemies| opponent {} has {} material slots, its body colour needs slot {}", id, shared.size(),
                       EnemyInitSystem::kBodyMaterialSlot);
    return;
  }
  shared[EnemyInitSystem::kBodyMaterialSlot] = MaterialLook::Get(material);
  view.meshRenderer->sharedMaterials = shared;
}

}  // namespace

bool EnemyInitSystem::Spawn(const EnemiesParameters& parameters, int id) {
  engine::GameObject* body = FindBody(_sceneData, id);
  if (!body) return false;
  const engine::ecs::Entity e = world->NewEntity();
  body->SetActive(true);
  CharacterView& view = *body->GetComponent<CharacterView>();
  EnemyView& enemyView = *body->GetComponent<EnemyView>();

  SetNickname(view, parameters.nicknames, id);
  view.SetEntity(*world, e);

  Enemy& enemy = world->Add<Enemy>(e);
  enemy.view = &enemyView;
  if (enemyView.isRandomized) {
    // Two draws, in this order: the type, then whether it switches types.
    enemy.enemyType = EnemyTypeExtension::GetRandom();
    enemy.isSwitchTypeActive = engine::Random::Value() > 0.5f;
  } else {
    enemy.enemyType = enemyView.enemyType;
    enemy.isSwitchTypeActive = enemyView.shouldSwitchTypeWithPeriod;
  }
  world->Add<CharacterEye>(e);
  Character& character = world->Add<Character>(e);
  character.view = &view;

  if (view.navAgent) {
    // With a base speed of 5, the result lies between 4.3 and 5.6.
    view.navAgent->speed = parameters.defaultSpeed + engine::Random::Range(kSpeedSpreadMin, kSpeedSpreadMax);
    view.navAgent->updatePosition = false;  // the body follows the agent through NavAgentSync
  } else {
    engine::Log::Error("Enemies| opponent {} '{}' has no navigation agent", id, body->name);
  }
  SetColour(character, view, _config, id);

  // The scene data cannot be null here, since FindBody finds no body without it. An opponent gets
  // one behaviour, so the two state machines do not both steer the same agent.
  switch (_sceneData->enemyAiType) {
    case EnemyAiType::Default:
      world->Add<EnemyAiDefault>(e);
      break;
    case EnemyAiType::BlockBridge:
      world->Add<Enemy_AiBridge>(e);
      break;
  }
  world->Add<Character_GroundCheck>(e);
  world->Add<NavAgentSync>(e);

  // The nickname gets an entity of its own, apart from the opponent's, so components removed from
  // the opponent leave it in place.
  world->Add<Nickname>(world->NewEntity()).transform = view.nicknameTransform;
  return true;
}

}  // namespace Client::Systems
