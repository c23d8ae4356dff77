#pragma once
// Opponents in a small level built in code: the runner test level (stages, blocks, bridges,
// the runner pipeline) plus opponent bodies as the level builder makes them (kinematic body
// following a navigation agent, sight trigger, three-slot renderer, name label, EnemyView),
// a navmesh baked from the stage floors, and the runner and opponent rows of the level's
// update pipeline.
#include <string>
#include <vector>

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Material.h"
#include "engine/render/TextLabel.h"
#include "opponents/CharacterEye.h"
#include "opponents/CharacterEyeView.h"
#include "opponents/EnemyView.h"
#include "opponents/OpponentComponents.h"
#include "runners/RunnerTestSupport.h"

namespace opponenttest {

using engine::GameObject;
using engine::ecs::Entity;
using runnertest::kFrame;

inline constexpr float kSightRadius = 4.5f;

class OpponentLevel : public runnertest::RunnerLevel {
 protected:
  OpponentLevel() {
    sceneData->enemiesParent = GameObject::Create("Enemies")->transform();
    config.nicknames = {"Ada", "Bo", "Cy", "Di", "Ed", "Flo", "Gus", "Hal"};
    config.enemies.materials = {{"Red", {1, 0, 0, 1}}, {"Green", {0, 1, 0, 1}}, {"Blue", {0, 0, 1, 1}}};
    config.enemyDefaultSpeed = 3;
  }

  // An inactive opponent body under the opponents' parent, feet at `feet`, facing +z.
  Client::CharacterView* AddOpponentBody(glm::vec3 feet, Client::EnemyType type = Client::EnemyType::Calm) {
    const std::string name = "Enemy" + std::to_string(sceneData->enemiesParent->childCount());
    GameObject* body = GameObject::Create(name, sceneData->enemiesParent);
    body->SetLayer(runnertest::kRunnerLayer);
    body->transform()->SetPosition(feet);
    auto* rb = body->AddComponent<engine::Rigidbody>();
    rb->SetKinematic(true);
    auto* capsule = body->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.35f);
    capsule->SetHeight(1.6f);
    capsule->SetCenter(glm::vec3(0, 0.15f + 0.8f, 0));
    auto* animator = body->AddComponent<engine::Animator>(engine::AnimatorController::Runner(runnertest::kRunSpeed));
    animator->applyRootMotion = false;
    auto* mover = body->AddComponent<Client::CharacterAnimatorMove>();
    mover->animator = animator;
    mover->rb = rb;
    mover->rootTransform = body->transform();
    mover->moveType = Client::CharacterAnimatorMove::MoveType::None;
    auto* agent = body->AddComponent<engine::NavAgent>();
    agent->radius = 0.35f;
    agent->height = 1.95f;

    auto* view = body->AddComponent<Client::CharacterView>();
    view->animator = animator;
    view->animatorMove = mover;
    view->rb = rb;
    view->navAgent = agent;
    mover->navAgent = agent;
    view->moveUpType = Client::CharacterView::MoveUpType::Transform;
    view->boxParent = GameObject::Create("Boxes", body->transform())->transform();

    GameObject* model = GameObject::Create("Model", body->transform());
    view->meshRenderer = model->AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box);
    view->meshRenderer->sharedMaterials = {engine::Material::Create("Skin", {1, 0.9f, 0.8f, 1}),
                                           engine::Material::Create("Body", {0.5f, 0.5f, 0.5f, 1}),
                                           engine::Material::Create("Eyes", {0, 0, 0, 1})};

    GameObject* pickUp = GameObject::Create("PickUp", body->transform());
    pickUp->tag = Client::kTagPickUp;
    pickUp->SetLayer(runnertest::kRunnerLayer);
    auto* trigger = pickUp->AddComponent<engine::SphereCollider>();
    trigger->SetRadius(0.5f);
    trigger->SetTrigger(true);
    pickUp->AddComponent<Client::CharacterPickUpView>()->characterView = view;
    view->pickUpTransform = pickUp->transform();
    GameObject* eye = GameObject::Create("Eye", pickUp->transform());
    eye->SetLayer(runnertest::kRunnerLayer);
    auto* sight = eye->AddComponent<engine::SphereCollider>();
    sight->SetRadius(kSightRadius);
    sight->SetTrigger(true);
    eye->AddComponent<Client::CharacterEyeView>()->characterView = view;

    GameObject* nickname = GameObject::Create("Nickname", body->transform());
    nickname->transform()->SetLocalPosition(glm::vec3(0, 2.5f, 0));
    view->nicknameTransform = nickname->transform();
    view->nicknameLabel = nickname->AddComponent<engine::TextLabel>("");
    view->collisionFx = GameObject::Create("CollisionFx", body->transform())->AddComponent<engine::ParticleSystem>();
    view->addBlockFx = GameObject::Create("AddBlockFx", body->transform())->AddComponent<engine::ParticleSystem>();
    view->hatsParent = GameObject::Create("Hats", body->transform())->transform();

    auto* enemyView = body->AddComponent<Client::EnemyView>();
    enemyView->enemyType = type;
    body->SetActive(false);
    return view;
  }

  // A climbing point on `stage` from `start` to `end` (world points on the floors).
  Client::StageTransitionPoint* AddTransition(Client::StageView* stage, glm::vec3 start, glm::vec3 end) {
    GameObject* o = GameObject::Create("Climb", stage->transform());
    o->transform()->SetPosition(start);
    auto* point = o->AddComponent<Client::StageTransitionPoint>();
    point->startPoint = GameObject::Create("Start", o->transform())->transform();
    point->startPoint->SetPosition(start);
    point->endPoint = GameObject::Create("End", o->transform())->transform();
    point->endPoint->SetPosition(end);
    return point;
  }

  // A navmesh over the floors of the stages (each floor a box whose top is the stage height),
  // plus any stairs given as boxes of the bridge area.
  void BakeNavMesh(const std::vector<engine::NavBox>& extra = {}) {
    engine::NavMeshSource source;
    for (engine::Transform* stage : sceneData->stagesParent->children())
      for (engine::Transform* part : stage->children()) {
        const auto* floor = part->gameObject()->GetComponent<engine::BoxCollider>();
        if (!floor || part->gameObject()->name.rfind("Floor", 0) != 0) continue;
        source.AddBox(part->position(), floor->size());
      }
    for (const engine::NavBox& box : extra) source.boxes.push_back(box);
    auto* surface = GameObject::Create("NavMesh")->AddComponent<engine::NavMeshSurface>();
    ASSERT_TRUE(surface->Build(source)) << "the test level's navmesh builds";
  }

  void StartOpponents() {
    Start(Client::PipelineSubset(Client::RowsOf({Client::PipelineArea::Runners, Client::PipelineArea::Opponents})));
  }

  // Issues the lobby's spawn command for each id (each on an entity of its own).
  void SpawnCommands(const std::vector<int>& ids) {
    for (const int id : ids) world.Get<Client::EnemyInitCmd>(world.NewEntity()).id = id;
  }
  void ActivateAll() { world.Get<Client::EnemyAllActivateAiCmd>(world.NewEntity()); }

  // The entity of opponent body `id` (-1 before it is spawned).
  Entity OpponentEntity(int id) const {
    return sceneData->enemiesParent->GetChild(id)->gameObject()->GetComponent<Client::CharacterView>()->GetEntity();
  }
  Client::CharacterView* OpponentView(int id) const {
    return sceneData->enemiesParent->GetChild(id)->gameObject()->GetComponent<Client::CharacterView>();
  }
  Client::Enemy& EnemyOf(Entity e) { return world.Get<Client::Enemy>(e); }

  // Frames until `done` holds (checked after each frame); false when `seconds` run out.
  template <class F>
  bool RunUntil(F&& done, float seconds, float dt = kFrame) {
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
      engine::Loop::RunFrame(dt);
      if (done()) return true;
    }
    return false;
  }
};

}  // namespace opponenttest
